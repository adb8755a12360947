#pragma once

// The program's settings files ("Marlevio.ini", "Chimewell.ini"): Windows profile-file
// semantics on a UTF-8 text file. QSettings cannot be used for them: it quotes and escapes
// values, reorders sections and folds case its own way, which breaks files written by
// hand or by the original program.
//
// The whole file is kept as its lines, so comments, foreign sections and keys this program
// does not know come out of a save exactly as they went in. Section and key names match
// without regard to the case of a to z; values are stored verbatim (no quoting, no escapes:
// backslashes, commas, semicolons and equals signs stay as they are).

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

class QIODevice;

class TIniFile {
public:
  // Files above this size are refused as damaged rather than read into memory.
  static constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

  // An empty profile, not bound to a file (UpdateFile then has nowhere to write).
  TIniFile() = default;
  // Reads fileName; a file that does not exist gives an empty profile, which the first
  // UpdateFile creates. An existing file that cannot be read throws EFOpenError or
  // EReadError, so that a later save cannot replace it by a profile missing its keys.
  explicit TIniFile(const QString& fileName);

  const QString& FileName() const { return FFileName; }

  // Replaces the content by what the device holds (read to its end). Throws EReadError
  // for a device that fails or holds more than MaxFileSize bytes; the profile is then
  // unchanged.
  void Load(QIODevice& device);
  // Writes the whole profile; throws EWriteError when the device does not take it.
  void Save(QIODevice& device) const;
  QByteArray ToBytes() const;
  // Writes the profile to FileName() through a temporary file and rename, so a failed
  // write leaves the old file as it was. Throws EFCreateError with the reason.
  void UpdateFile() const;

  QString ReadString(const QString& section, const QString& key, const QString& def) const;
  // Decimal (with sign) or hexadecimal ("$1F", "0x1F"); anything else, and numbers outside
  // 32 bits, give def.
  int ReadInteger(const QString& section, const QString& key, int def) const;
  // True for any non-zero number, False for zero; a text that is no number gives def.
  bool ReadBool(const QString& section, const QString& key, bool def) const;
  // A German date ("1.2.1970", "01.02.70"); anything else gives def.
  QDate ReadDate(const QString& section, const QString& key, const QDate& def) const;
  // "hh:mm" or "hh:mm:ss" (leading zeros optional); anything else gives def.
  QTime ReadTime(const QString& section, const QString& key, const QTime& def) const;

  // A line break inside a value would start a new line of the file (and could plant a
  // key); each CR or LF is therefore written as a blank.
  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int value);
  void WriteBool(const QString& section, const QString& key, bool value);
  void WriteDate(const QString& section, const QString& key, const QDate& value);
  void WriteTime(const QString& section, const QString& key, const QTime& value);

  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& key) const;
  // Section names in file order, each once, as first written.
  QStringList ReadSections() const;
  // Key names of a section in file order, each once.
  QStringList ReadSection(const QString& section) const;
  void EraseSection(const QString& section);
  void DeleteKey(const QString& section, const QString& key);

private:
  struct TLine {
    QString Text;    // the line as read or written, without its line break
    QString Key;     // for a key line: the key without surrounding blanks; else empty
    QString Value;   // for a key line: the value without surrounding blanks
  };
  struct TSection {
    QString Name;     // empty for the lines before the first section line
    bool Header = false;
    QString HeaderText; // the section line as read
    QList<TLine> Lines;
  };

  const TSection* FindSection(const QString& section) const;
  TSection* FindSection(const QString& section);
  static int FindKey(const TSection& s, const QString& key);
  void ParseText(const QString& text);

  QString FFileName;
  QList<TSection> FSections{TSection{}}; // the first holds the lines before any section
  QString FLineBreak = QStringLiteral("\n");
  bool FTrailingBreak = true;
  bool FBom = false;
};
