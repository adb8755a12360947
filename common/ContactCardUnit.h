#pragma once

// The painted pieces of the contact routines: the contact card of the contacts tab and
// the shortened folder paths of the title bars. Both measure text in the fonts they draw.

#include "RecordTypes.h"

#include <QFont>
#include <QImage>
#include <QString>

// Tahoma 8 point, the card's and the title bars' font.
QFont CardFont(bool bold = false);

// Draws the contact card of a contact into bitmap (made white, width = widest line + 12,
// height 1400) and returns the height actually used. Sets EMailLinkPos / WebLinkPos where
// the e-mail and web values belong (the window places its link labels there); each keeps
// its previous value when the contact has no such address.
int DrawContactCard(QImage& bitmap, const TContactData& contact);
int DrawContactCard(QImage& bitmap); // CurrentContact

// The path from its last "Dokumente" on, without the trailing separator, shortened to
// width pixels of Tahoma 8 point bold.
QString ShortDocumentPath(const QString& path, int width);
// The whole path shortened: leading folder names give way to "..." until it fits.
QString ShortPath(const QString& path, int width);
