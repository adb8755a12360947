#pragma once

// The rules of the documents area's name dialogs and folder search, without widgets:
// which typed characters are dropped, when OK may be pressed, the contact entries of the
// name lists, the split of a file name and the search through the tree's folders.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The characters a box drops when typed (codes 40 to 127 only).
enum class TKeyFilter {
  FolderName, // * . / : \ | ~   (folder name, file name, folder search)
  FileSearch, // / \ | ~         (document search)
};
bool IsFilteredKey(char16_t ch, TKeyFilter filter);
// The text with the filtered characters removed: what typing it would leave.
QString FilterTypedText(const QString& text, TKeyFilter filter);

// OK of the folder dialog: the trimmed text is not empty and the text is one name
// component ("/", "\", NUL, "." and ".." refused), pasted text included.
bool FolderNameAcceptable(const QString& text);
// OK of the file dialog: the text as typed is not empty (blanks count) and is one name
// component together with its extension.
bool FileNameAcceptable(const QString& text, const QString& extension);
// The folder search's button: not empty and one name component.
bool SearchFolderAcceptable(const QString& text);
// Why the name dialogs' OK stays grey, in words for the hint under the field; empty text
// when the name is taken, and for an empty field, which speaks for itself.
QString FolderNameHint(const QString& text);
QString FileNameHint(const QString& text, const QString& extension);

struct TNameSplit {
  QString Name;
  QString Extension; // with its dot; empty when there is none
};
// "Brief.docx" -> "Brief" + ".docx"; a name without extension stays whole, and so does a
// name whose only dot leads (".profile").
TNameSplit SplitFileName(const QString& fileName);

// The first file name of a folder (name order) that contains the search text, a..z
// without case; empty when none. Sub-folders are passed over.
QString FindFileInFolder(const QString& folder, const QString& text);
