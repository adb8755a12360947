#pragma once

// The seven 32 x 32 icons of the printed tables (contact-log direction, task state), the
// project's own SVG artwork, drawn once per name on a transparent ground.

#include <QImage>
#include <QString>

namespace PrintIconName {
inline const QString MeetIn = QStringLiteral("PRINTMEET_IN");   // "Eingang"
inline const QString MeetOut = QStringLiteral("PRINTMEET_OUT"); // "Ausgang"
inline const QString TaskAt1 = QStringLiteral("PRINTTASK_AT1"); // urgent, open
inline const QString TaskAt2 = QStringLiteral("PRINTTASK_AT2"); // urgent, due today or overdue
inline const QString TaskAt3 = QStringLiteral("PRINTTASK_AT3"); // urgent, closed
inline const QString TaskCm1 = QStringLiteral("PRINTTASK_CM1"); // other, open
inline const QString TaskCm2 = QStringLiteral("PRINTTASK_CM2"); // other, closed
} // namespace PrintIconName

constexpr int PrintIconSize = 32;

// The icon of that resource name; a null image for an unknown name.
const QImage& PrintIcon(const QString& name);
