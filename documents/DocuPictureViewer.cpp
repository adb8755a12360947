/*
 * Keeps one replaceable viewer function for the whole program and sends picture files to it, or
 * shows a notice while it is empty.
 */
#include "DocuPictureViewer.h"

#include "Services.h"

namespace {

// Created on the first call, so it is ready whenever SetPictureViewer runs.
TShowPictureFile& Viewer()
{
  static TShowPictureFile viewer;
  return viewer;
}

} // namespace

void SetPictureViewer(TShowPictureFile viewer)
{
  Viewer() = std::move(viewer);
}

bool HasPictureViewer()
{
  return bool(Viewer());
}

void ShowPictureFile(QWidget* parent, const QString& fileName)
{
  if (Viewer()) {
    Viewer()(parent, fileName);
    return;
  }
  Services().Messages->MessageDlg(QString::fromUtf8(PictureViewerFollowsText), TMsgDlgType::mtInformation, MB::OK);
}
