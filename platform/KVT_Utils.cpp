/*
 * Small helpers that turn a program's requests into calls on the desktop services. These are
 * fetched from Services() at the moment of use, so an absent one yields an empty path, a cancel, a
 * failure text or silence instead of a null access. Phone numbers become tel: addresses and then
 * take the same way as web addresses. The cursor table and the installed Qt translator last
 * between calls.
 */
#include "KVT_Utils.h"

#include "Services.h"

#include <QFile>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QUrl>

#include <map>

const char* const HelpMissingText = "Die Hilfedatei wurde nicht gefunden!";

// Printers are set up in the desktop's own settings here, and the print dialogs can
// always print into a PDF file, so the notice says that instead of naming a driver.
const char* const NoPrinterText =
    "Es wurde kein Drucker gefunden!\n\nDrucker richten Sie in den Druckereinstellungen "
    "Ihres Desktops ein (zum Beispiel unter \"Einstellungen\" > \"Drucker\"). Auch ohne "
    "Drucker können Sie jederzeit in eine PDF-Datei drucken.\n\nDieser Hinweis erscheint "
    "erst wieder, wenn einmal ein Drucker gefunden wurde.";

QString GetSpecialFolderPath(int folder)
{
  ISpecialFolders* folders = Services().Folders;
  return folders ? folders->Path(folder) : QString();
}

QString FormatFileSize(std::int64_t bytes)
{
  constexpr std::int64_t KB = 1024;
  constexpr std::int64_t MB = KB * 1024;
  constexpr std::int64_t GB = MB * 1024;
  QString text;
  // Whole-number division picks the largest unit that fits at least once: 1536 gives 0 for GB and
  // MB but 1 for KB, so "1.50 KB". Just under a limit the smaller unit stays, so 1048575 is
  // "1024.00 KB". Negative sizes fall through to bytes.
  if (bytes / GB > 0)
    text = QString::number(double(bytes) / double(GB), 'f', 2) + QStringLiteral(" GB");
  else if (bytes / MB > 0)
    text = QString::number(double(bytes) / double(MB), 'f', 2) + QStringLiteral(" MB");
  else if (bytes / KB > 0)
    text = QString::number(double(bytes) / double(KB), 'f', 2) + QStringLiteral(" KB");
  else
    text = QString::number(bytes) + QStringLiteral(" Byte");
  return text.replace(QLatin1Char(','), QLatin1Char('.'));
}

bool IsPictureExtension(const QString& upperExtWithDot)
{
  // Every text contains the empty text, so without the first test a file with no extension would
  // count as a picture.
  return !upperExtWithDot.isEmpty() && QLatin1String(PictureExtensions).contains(upperExtWithDot);
}

QString UpperExtension(const QString& fileName)
{
  // The folder part goes first, so a dot in a folder name is not taken for the extension:
  // "/a.b/readme" gives "". Of several dots the last counts: "x.tar.gz" gives ".GZ".
  const QString name = QFileInfo(fileName).fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0)
    return {};
  QString ext = name.mid(dot);
  // Only a-z fold: an umlaut in an extension must not match anything by accident.
  for (QChar& c : ext)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
      c = QChar(c.unicode() - 'a' + 'A');
  return ext;
}

QString MessageBoxCaption(int icon)
{
  // The whole value is compared, so the icon flag must come without button flags; with further
  // bits set the caption would be empty.
  switch (icon) {
  case MB::ICONSTOP: return QStringLiteral("Fehlermeldung");
  case MB::ICONQUESTION: return QStringLiteral("Bestätigung");
  case MB::ICONEXCLAMATION: return QStringLiteral("Hinweis");
  case MB::ICONINFORMATION: return QStringLiteral("Information");
  default: return QString();
  }
}

int ShowMessageBox(const QString& text, int icon, int buttons)
{
  IMessages* messages = Services().Messages;
  // With no way to ask, the answer is a cancel, which MayReplaceFile takes as a no, so the
  // existing file stays.
  if (!messages)
    return ID::CANCEL;
  return messages->MessageBox(text, MessageBoxCaption(icon), icon + buttons);
}

QString FileExistsQuestion(const QString& fileName)
{
  return QString::fromUtf8("Die Datei \"%1\" existiert bereits! Überschreiben?").arg(QFileInfo(fileName).fileName());
}

bool MayReplaceFile(const QString& fileName)
{
  if (!QFileInfo::exists(fileName))
    return true;
  PlayWarningSound();
  return ShowMessageBox(FileExistsQuestion(fileName), MB::ICONQUESTION, MB::YESNO) == ID::YES;
}

bool HelpPageExists(int context)
{
  const QString page = HelpPagePath(context);
  return !page.isEmpty() && QFileInfo(page).isFile();
}

namespace {
const char* const HelpContextProperty = "marlevioHelpContext";
} // namespace

void SetHelpContext(QObject* window, int context)
{
  if (window)
    window->setProperty(HelpContextProperty, context);
}

int HelpContextOf(const QObject* object)
{
  // Starts at the object itself, so the nearest number wins over one set further up. The walk ends
  // at a property that is set, whatever its value, because 0 is a real number (the contents page).
  // A null object gives -1 at once.
  for (; object; object = object->parent()) {
    const QVariant context = object->property(HelpContextProperty);
    if (context.isValid())
      return context.toInt();
  }
  return -1;
}

void ShowHelpContext(int context)
{
  IHelp* help = Services().Help;
  if (help && help->ShowTopic(context))
    return;
  if (IMessages* messages = Services().Messages)
    messages->MessageDlg(QString::fromUtf8(HelpMissingText), TMsgDlgType::mtError, MB::OK);
}

void ShowHelpTopic(int context)
{
  ShowHelpContext(context);
}

QString ShellUrlFailedText(const QUrl& url)
{
  const QString shown = url.scheme() == QLatin1String("tel") || url.scheme() == QLatin1String("mailto")
                            ? url.path()
                            : url.toDisplayString();
  if (!IsOpenableUrl(url))
    return QStringLiteral("Die Adresse \"%1\" wird nicht geöffnet: Es werden nur Web-, E-Mail- und "
                          "Telefonadressen geöffnet.")
        .arg(shown);
  return QStringLiteral("\"%1\" konnte nicht geöffnet werden.\n\nAuf diesem Computer ist kein Programm "
                        "eingerichtet, das diese Adresse öffnet (für Webseiten ein Web-Browser, für "
                        "E-Mail-Adressen ein E-Mail-Programm, für Telefonnummern ein Telefonie-Programm).")
      .arg(shown);
}

QString ShellFileFailedText(const QString& path)
{
  if (!IsOpenableFile(path))
    return QStringLiteral("Die Datei \"%1\" konnte nicht geöffnet werden: Sie ist nicht vorhanden "
                          "oder keine gewöhnliche Datei.")
        .arg(path);
  return QStringLiteral("Die Datei \"%1\" konnte nicht geöffnet werden.\n\nAuf diesem Computer ist kein "
                        "Programm eingerichtet, das Dateien dieser Art öffnet.")
      .arg(path);
}

namespace {

bool OpenedOrTold(bool opened, const QString& failure)
{
  // The failure text arrives ready made, so the callers compose it even when the opening succeeds.
  // An absent shell service reaches this point as a failed opening.
  if (!opened)
    ShowMessageBox(failure, MB::ICONEXCLAMATION, MB::OK);
  return opened;
}

} // namespace

bool OpenShellUrl(const QUrl& url)
{
  IShell* shell = Services().Shell;
  return OpenedOrTold(shell && shell->OpenUrl(url), ShellUrlFailedText(url));
}

bool OpenShellFile(const QString& path)
{
  IShell* shell = Services().Shell;
  return OpenedOrTold(shell && shell->OpenFile(path), ShellFileFailedText(path));
}

void NoPrinterWarning()
{
  ShowMessageBox(QString::fromUtf8(NoPrinterText), MB::ICONINFORMATION, MB::OK);
}

void PlayWarningSound()
{
  if (ISound* sound = Services().Sound)
    sound->Play(QStringLiteral("WAVE_01"), false);
}

namespace {

std::map<int, QCursor>& CursorTable()
{
  static std::map<int, QCursor> table;
  return table;
}

// Hot spots of our cursor resources, in pixels of their 32 x 32 picture.
QPoint HotSpotOf(const QString& name)
{
  if (name == QLatin1String("QVCUR_LINK"))
    return {12, 1};
  if (name == QLatin1String("QVCUR_HAND"))
    return {16, 17};
  return {0, 0};
}

} // namespace

void RegisterCursor(int number, const QCursor& cursor)
{
  CursorTable()[number] = cursor;
}

QCursor GetCursor(int number)
{
  const auto& table = CursorTable();
  // Looks up without inserting, so asking for an unknown number does not make HasCursor true
  // afterwards.
  const auto it = table.find(number);
  return it != table.end() ? it->second : QCursor(Qt::ArrowCursor);
}

bool HasCursor(int number)
{
  return CursorTable().count(number) != 0;
}

QByteArray ResourceImageFormat(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  const QByteArray head = file.read(256);
  if (head.startsWith("\x89PNG"))
    return "png";
  if (head.startsWith("\xFF\xD8"))
    return "jpg";
  if (head.startsWith("BM"))
    return "bmp";
  if (head.startsWith("GIF8"))
    return "gif";
  // SVG is text without a fixed signature, so its tag is sought anywhere in the 256 bytes read. A
  // long comment can push the tag beyond them, so an XML declaration at the start, after any
  // blanks, also counts as SVG.
  if (head.contains("<svg") || head.trimmed().startsWith("<?xml"))
    return "svg";
  return {};
}

QImage LoadResourceImage(const QString& path)
{
  return QImage(path, ResourceImageFormat(path).constData());
}

QPixmap LoadResourcePixmap(const QString& path)
{
  return QPixmap(path, ResourceImageFormat(path).constData());
}

namespace {

QCursor LoadCursorResource(const QString& name, Qt::CursorShape fallback)
{
  const QPoint hotSpot = HotSpotOf(name);
  const QString path = QStringLiteral(":/res/") + name;
  if (!QFileInfo::exists(path))
    return QCursor(fallback);
  QImage image;
  const QByteArray format = ResourceImageFormat(path);
  // SVG goes straight to the renderer below. Another format that the reader cannot decode leaves
  // the image null and gets a second try there as SVG before the fallback shape is used.
  if (format != "svg") {
    QImageReader reader(path, format);
    if (reader.canRead())
      image = reader.read();
  }
  if (image.isNull()) {
    QSvgRenderer svg(path);
    if (!svg.isValid())
      return QCursor(fallback);
    image = QImage(QSize(32, 32), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the parts that the drawing leaves free must be
    // cleared first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter);
  }
  if (image.isNull())
    return QCursor(fallback);
  // The hot spot is not scaled to the picture, so a raster resource has to be 32 x 32 like the
  // drawn ones for the click point to fit.
  return QCursor(QPixmap::fromImage(image), hotSpot.x(), hotSpot.y());
}

} // namespace

int LoadLinkCursor()
{
  RegisterCursor(CursorNo::Link, LoadCursorResource(QStringLiteral("QVCUR_LINK"), Qt::PointingHandCursor));
  return CursorNo::Link;
}

int LoadHandCursor()
{
  RegisterCursor(CursorNo::Hand, LoadCursorResource(QStringLiteral("QVCUR_HAND"), Qt::OpenHandCursor));
  return CursorNo::Hand;
}

QUrl PhoneNumberUrl(const QString& number)
{
  QString dial;
  bool hasDigit = false;
  // For example "+49 30/12+3" becomes "+4930123": the first plus meets an empty dial text, the
  // second does not, and the blank and the slash match no branch.
  for (QChar c : number) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
      dial += c;
      hasDigit = true;
    } else if (c == QLatin1Char('+') || c == QLatin1Char('*') || c == QLatin1Char('#')) {
      // "+" only leads the number; elsewhere it is a typing slip and would change the call.
      if (c != QLatin1Char('+') || dial.isEmpty())
        dial += c;
    }
  }
  // A text such as "*#" leaves characters in dial but no number to call, hence the separate flag
  // instead of a test for empty text.
  if (!hasDigit)
    return {};
  QUrl url;
  url.setScheme(QStringLiteral("tel"));
  // setPath takes the text literally, so a "#" stays part of the number; parsed from one whole
  // string it would begin the fragment.
  url.setPath(dial);
  return url;
}

void DialPhoneNumber(const QString& number)
{
  const QUrl url = PhoneNumberUrl(number);
  if (!url.isValid() || url.isEmpty())
    return;
  OpenShellUrl(url);
}

bool InstallGermanQtTranslation()
{
  // Set only after full success, so later calls return at once, while a failed call can be
  // repeated.
  static QTranslator* translator = nullptr;
  if (translator)
    return true;
  auto* candidate = new QTranslator(QCoreApplication::instance());
  if (!candidate->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
      || !QCoreApplication::installTranslator(candidate)) {
    delete candidate;
    return false;
  }
  translator = candidate;
  return true;
}
