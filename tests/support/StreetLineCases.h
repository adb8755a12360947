#pragma once

// Streets as records hold them: of one line, and of several lines with the line breaks an
// import leaves (a vCard's line break as LF, quoted-printable "=0D=0A" as CR LF), each
// with the lines every place that shows the street must show.

#include <QList>
#include <QString>
#include <QStringList>

struct TStreetLineCase {
  const char* Name;
  QString Street;
  QStringList Lines;
};

inline QList<TStreetLineCase> StreetLineCases()
{
  return {
      {"one line", QStringLiteral("Hauptstraße 2"), {QStringLiteral("Hauptstraße 2")}},
      {"CR LF", QStringLiteral("Hauptstraße 2\r\nHinterhof"), {QStringLiteral("Hauptstraße 2"), QStringLiteral("Hinterhof")}},
      {"LF", QStringLiteral("Hauptstraße 2\nHinterhof"), {QStringLiteral("Hauptstraße 2"), QStringLiteral("Hinterhof")}},
      // Shown as it was meant: a line break at the end gave an empty line.
      {"a line break at the end", QStringLiteral("Hauptstraße 2\r\n"), {QStringLiteral("Hauptstraße 2")}},
      {"three lines, the last the widest", QStringLiteral("Hof 1\r\nAufgang B\r\nHinterhaus links, dritte Etage rechts"),
       {QStringLiteral("Hof 1"), QStringLiteral("Aufgang B"), QStringLiteral("Hinterhaus links, dritte Etage rechts")}},
  };
}
