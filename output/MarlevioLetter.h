#pragma once

// One letter or fax and its pages: the sender block, the letter's fields and the layout
// that paints up to three pages of 2480 x 3437 pixels in one of three styles (private
// letter, business letter with logo, reference line and footer, fax cover sheet). The
// pages are recorded first and become pictures on demand, so the same page can be played
// onto the preview, a printer or a recording device in the tests. Also the writing of
// the pages into picture files and a PDF file. No widgets: the panel that shows the
// pages is MarlevioLetterPanel.

#include <QImage>
#include <QPicture>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

class QFont;
class QPainter;
class QTimer;

// The sender of a letter, in memory only; the wizard fills it from its inputs, cut to
// these widths.
struct TFromData {
  QString Firma;      // 100
  QString Name;       // 100
  QString Street;     // 100
  QString Place;      // 100
  QString Phone;      // 30
  QString Fax;        // 30
  QString Mail;       // 60
  QString Web;        // 100
  QString BankName;   // 100
  QString BankCode;   // 30
  QString BankNumber; // 30
  QString UStIdNr;    // 30
  QString Logo;       // 255, picture of the business letter
  QString FaxLogo;    // 255, picture of the fax cover
};

enum TStyle { sStandard = 0, sBusiness = 1, sFax = 2 };

constexpr int LetterPageWidth = 2480;
constexpr int LetterPageHeight = 3437;
constexpr int LetterMaxPages = 3;

// The information box when the body needs more than three pages.
QString LetterPageLimitText();

// The file kinds of "Brief speichern unter..." in the order of its filter.
enum class TLetterFileKind { Jpeg = 1, Bmp = 2, Png = 3, Pdf = 4 };
extern const char* const LetterSaveFilter;
// The extension of a filter entry (".jpg", ".bmp", ".png", ".pdf").
QString LetterFileExtension(TLetterFileKind kind);
// The chosen name with the filter's extension appended when its own (lower case)
// differs: "brief.txt" -> "brief.txt.jpg".
QString LetterFileName(const QString& chosen, TLetterFileKind kind);
// The files a save writes: the name itself for one page or a PDF, else one name per
// page with "_" + number before the extension (Brief_141216_1.jpg ...).
QStringList LetterOutputFiles(const QString& fileName, TLetterFileKind kind, int pagesCount);

class TMarlevioLetter {
public:
  TMarlevioLetter();
  virtual ~TMarlevioLetter();
  TMarlevioLetter(const TMarlevioLetter&) = delete;
  TMarlevioLetter& operator=(const TMarlevioLetter&) = delete;

  // Composes every page from the current fields; the old pages go first. A body longer
  // than three pages is told once (beep, information box); the three pages stay.
  void BuildPages();
  // Frees every page, sets the count to 0 and stops FTimer.
  void PagesFree();

  // The recorded page i (1-based), for recording devices and printers.
  const QPicture& PageRecording(int index) const;
  std::vector<const QPicture*> PageRecordings() const;
  // The page i as a white picture of 2480 x 3437 (RGB32; written to files as 24 bits),
  // painted on first use and kept (the preview shows it again).
  const QImage& Page(int index);
  // The page i as a JPEG of quality (1..100) at 300 dpi. A page not yet painted is painted
  // a strip at a time and not kept, so saving never needs a whole picture per page.
  QByteArray PageJpeg(int index, int quality);

  // The body box of page 1 for the current fields (left 220, top 1470, right 2200); its
  // bottom leaves room for the business footer.
  QRect BodyBox() const;

  // Writes the pages to the files of LetterOutputFiles: JPEG at quality 90, BMP, PNG, or
  // one PDF with an A4 page per letter page (the page painted as text, lines and logos, at
  // the A4 width and in its own proportions). False with a German reason when a file
  // cannot be written; files written before stay.
  bool WritePages(const QString& fileName, TLetterFileKind kind, QString* errorText);

  TStyle FStyle = sStandard;
  int FPagesCount = 0;
  int FPagesIndex = 0;
  TFromData FromData;
  QString LetterSubject;
  std::array<QString, 6> LetterHeadLines; // [1] .. [5]; [0] unused
  QStringList LetterAdress;
  QString LetterFaxName;
  QString LetterFaxNumber;
  QStringList LetterLines;
  QString LetterFont = QStringLiteral("Verdana");
  bool LetterBelow = true;
  bool LetterFold = true;
  QString AdditionalText;
  bool ShowAdditionalText = false;
  // Switched on by BuildPages exactly when there is more than one page; the panel
  // drives its page buttons with it. Owned by whoever made it; may stay null.
  QTimer* FTimer = nullptr;

protected:
  // Starts the next page: white, the parts every page of the style carries (business
  // footer, fax frame, fold mark). Used only by BuildPages.
  void NewPage();

private:
  struct TPage;
  QPainter& Canvas();
  void SetFont(int size, bool bold = false, bool italic = false, const QString& family = QString());
  void TextOut(int x, int y, const QString& text);
  void RightText(int right, int y, const QString& text);
  int TextWidth(const QString& text) const;
  bool DrawLogo(const QString& path, int x, int y);
  void DrawFaxHead();
  // The sender's telephone, fax, mail and web lines right-aligned to 2280 from y.
  void DrawConnections(int y, int phoneGap);
  void DrawStandardHead();
  void DrawBusinessHead();
  void DrawAddressWindow();
  void DrawBody();
  int BodyBottom() const;
  int FooterLift() const;
  void FinishPages();

  std::vector<std::unique_ptr<TPage>> FPages;
  QString FFamily; // the family in force on the canvas
  QString FReportedLogo; // a broken logo is told once, not at every composition
};
