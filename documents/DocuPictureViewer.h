#pragma once

// The picture viewer the documents area opens for a picture file. The viewer belongs to
// the contacts part; the main window hands it over at start, so this folder needs no
// knowledge of it. Until one is handed over, the user is told that it follows.

#include <QString>

#include <functional>

class QWidget;

using TShowPictureFile = std::function<void(QWidget* parent, const QString& fileName)>;

void SetPictureViewer(TShowPictureFile viewer);
bool HasPictureViewer();
// Shows the file in the viewer, or the notice while there is none.
void ShowPictureFile(QWidget* parent, const QString& fileName);

inline constexpr char PictureViewerFollowsText[] = "Der Bildbetrachter folgt mit dem Kontaktmodul.";
