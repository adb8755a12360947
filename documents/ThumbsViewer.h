#pragma once

// The thumbnail window of the documents area: the pictures of one folder as large
// thumbnails; a click opens the picture in the picture viewer.

#include <QDialog>

class TMarlevioThumbs;
class TVistaCap;
class TVistaTitleBar;
class TVistaToolButton16;

class TFormThumbsViewer : public QDialog {
  Q_OBJECT

public:
  explicit TFormThumbsViewer(QWidget* parent = nullptr);

  QString ThumbsDirectory;

  TVistaTitleBar* VTitleThumbsView = nullptr;
  TVistaToolButton16* btnClose = nullptr;
  TVistaToolButton16* btnHelp = nullptr;
  TMarlevioThumbs* CVThumbsView = nullptr;
  QWidget* PanelStatus = nullptr;
  TVistaCap* VCapThumbsPath = nullptr;

  void FormShow();
  void FormActivate();
  void FormClose();
  void VTitleThumbsViewResize();
  void CVThumbsViewAfterCreateItems();
  void CVThumbsViewItemClick();
  // " 1 Datei", " 3 Dateien".
  static QString FilesCountCaption(int count);

protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int result) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  void ShowNothingFound();
  bool FActivated = false;
  bool FAwaitBuild = false;
  bool FClosing = false;
};
