#pragma once

// The preview of the selected document on the documents tab: a text or RTF file as the
// top of its first page, a picture scaled down, any other file as its type symbol; the
// caption "Vorschau" above and the file name below. A click opens the file with its
// program.

#include "VistaControl.h"
#include "VistaDefs.h"

#include <QImage>
#include <QWidget>

class TPreViewImage;

class TMarlevioPreView : public TGuarded<QWidget> {
  Q_OBJECT

public:
  static constexpr int PanelWidth = 156;
  static constexpr int PanelHeight = 210;
  static constexpr QRect ImageRect{4, 20, 148, 169};
  static constexpr QSize TextPage{700, 977};

  explicit TMarlevioPreView(QWidget* parent = nullptr);

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  QString PreFile() const { return FPreFile; }
  // Renders the file (also when it is the one shown). A file that is missing or locked
  // gives an empty PreFile. A picture that cannot be read throws once: writing the same
  // file again (the focus coming back to its list) shows the empty area without a
  // second error box.
  void SetPreFile(const QString& value);
  bool PreViewSelf() const { return FPreViewSelf; }
  void SetPreViewSelf(bool value) { FPreViewSelf = value; }
  bool ShowAllFiles() const { return FShowAllFiles; }
  void SetShowAllFiles(bool value) { FShowAllFiles = value; }
  bool Frame() const { return FFrame; }
  void SetFrame(bool value);
  TColor PageColor() const { return FPageColor; }
  void SetPageColor(TColor value);

  bool PreViewOK() const { return FPreViewOK; }
  bool Entered() const { return FEnter; }
  // Whether a preview is shown (what the highlight, the name and the click ask).
  bool Showing() const { return (FPreViewOK || FShowAllFiles) && !FPreFile.isEmpty(); }
  // The picture area as rendered last.
  const QImage& AreaImage() const { return FArea; }
  // Where a picture of this size is drawn in the area.
  static QRect PictureRect(const QSize& picture);

  void PreViewImageClick();

protected:
  void paintEvent(QPaintEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;

private:
  void RenderPreview();
  void ClearPreviewCanvas();
  void FinishArea(bool message);

  QString FCaption = QStringLiteral("Vorschau");
  QString FPreFile;
  TPreViewImage* FPreViewImage = nullptr;
  QImage FArea;
  bool FPreViewOK = false;
  bool FPreViewSelf = true;
  bool FEnter = false;
  bool FFrame = true;
  TColor FPageColor = 0xF8EEE7; // RGB(231, 238, 248)
  bool FShowAllFiles = false;
  QString FFailedFile; // the picture whose error was shown last
};
