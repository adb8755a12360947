#pragma once

// The frame the documents area's small dialogs share: caption "Dokumente", the dark blue
// title strip with its symbol, the body, and the blue button bar with "Hilfe" on the
// left and the closing buttons on the right.

#include <QString>

class QDialog;
class TNameDialog;
class QVBoxLayout;
class QWidget;
class TVistaGradPanel;
class TVistaQuadButton;

struct TDocuDialogFrame {
  TVistaGradPanel* Title = nullptr;
  QWidget* Body = nullptr;
  QVBoxLayout* BodyLayout = nullptr;
  TVistaGradPanel* Bar = nullptr;
  TVistaQuadButton* Help = nullptr;
  TVistaQuadButton* Default = nullptr;
  TVistaQuadButton* Cancel = nullptr;
};

// Builds the frame into dialog (client width x height), with the default and cancel
// buttons' captions and widths.
TDocuDialogFrame BuildDocuDialog(QDialog& dialog, int width, int height, const QString& symbol,
                                 const QString& defaultCaption, int defaultWidth,
                                 const QString& cancelCaption, int cancelWidth);

// The frame of the two name dialogs (a folder's, a file's name): 273 x 140, "OK" and
// "Abbrechen"; the dialog's three buttons are the frame's.
TDocuDialogFrame BuildDocuNameDialog(TNameDialog& dialog, const QString& symbol);

enum class TKeyFilter;
// Drops the filtered characters typed into an edit (or an editable combo box); pasted
// text passes (the OK rule refuses what cannot be a name).
void InstallKeyFilter(QWidget* edit, TKeyFilter filter);
