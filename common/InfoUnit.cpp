/*
 * Shows the information window of one of two programs, with version, maker addresses and an OK
 * button. The constructor builds the layout for the chosen program, then sets up the button both
 * layouts share, and last lets FormCreate load the picture and the version text. Each build method
 * must therefore leave btnOK and Label_Version set. The window ends through done, with a different
 * result for OK than for any other way of closing.
 */
#include "InfoUnit.h"

#include "GraphUnit.h"
#include "Guard.h"
#include "KVTLinkLabel.h"
#include "KVTMailLabel.h"
#include "KVTUrlLabel.h"
#include "KVT_Utils.h"
#include "Services.h"
#include "VistaDraw.h"
#include "VistaQuadButton.h"

#include <QLabel>

#include <optional>

namespace {

constexpr QRgb InfoBack = qRgb(205, 222, 240);
constexpr QRgb VersionText = qRgb(77, 94, 122);
constexpr QRgb VersionBack = qRgb(208, 223, 242);
constexpr QRgb PlainText = qRgb(75, 94, 124);
constexpr QRgb NoticeBack = qRgb(217, 229, 245);

// A place with a positive width is used as it stands. Otherwise only its top left corner counts
// and the label takes the size of its text, which is why adjustSize comes after font and style are
// set. Without back the label gets no background of its own, so what lies behind it shows through.
QLabel* NewLabel(QWidget* parent, const QString& text, const QRect& place, const QFont& font, QRgb color,
                 std::optional<QRgb> back, Qt::Alignment align)
{
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  label->setAlignment(align);
  QString style = QStringLiteral("color: %1;").arg(QColor(color).name());
  if (back)
    style += QStringLiteral("background: %1;").arg(QColor(*back).name());
  label->setStyleSheet(style);
  if (place.width() > 0)
    label->setGeometry(place);
  else {
    label->adjustSize();
    label->move(place.topLeft());
  }
  return label;
}

QFont Font(const QString& family, int points, bool bold = false)
{
  QFont f(family);
  f.setPointSize(points);
  f.setBold(bold);
  return f;
}

} // namespace

// The Marlevio window has no frame and so no title bar, while the Chimewell window has a frame of
// fixed size.
TFormInfo::TFormInfo(QWidget* parent, TInfoProgram program)
    : QDialog(parent, program == TInfoProgram::Marlevio ? Qt::Dialog | Qt::FramelessWindowHint
                                                        : Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      FProgram(program)
{
  setObjectName(QStringLiteral("FormInfo"));
  if (program == TInfoProgram::Marlevio)
    BuildMarlevio();
  else
    BuildChimewell();
  // Done before FormCreate, so the button is ready even if loading the picture fails.
  btnOK->SetCaption(QStringLiteral("OK"));
  btnOK->SetDefault(true);
  btnOK->SetCancel(true);
  GuardedConnect(btnOK, &TVistaQuadButton::OnClick, this, [this] { btnOKClick(); });
  Guard([this] { FormCreate(); });
}

void TFormInfo::BuildMarlevio()
{
  setWindowTitle(QStringLiteral("Information"));
  SetHelpContext(this, 1034);
  setFixedSize(400, 400);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(InfoBack));
  setPalette(pal);
  setAutoFillBackground(true);
  // Must come before the labels, because several of them are given font() and would otherwise get
  // the dialog's former font.
  setFont(Font(QStringLiteral("Tahoma"), 8));

  // Created first so that it lies at the bottom: later children of the same parent stack above it,
  // and this label fills the whole window.
  ImageBanner = new QLabel(this);
  ImageBanner->setGeometry(0, 0, 400, 400);
  ImageBanner->setScaledContents(true);
  const QFont arial = Font(QStringLiteral("Arial"), 8);
  Label_Version = NewLabel(this, QStringLiteral("Version"), QRect(200, 70, 184, 20), Font(QStringLiteral("Arial"), 12, true),
                           VersionText, VersionBack, Qt::AlignRight | Qt::AlignVCenter);
  Label_BS = NewLabel(this, QStringLiteral("Für Linux"), QRect(200, 90, 184, 20), Font(QStringLiteral("Arial"), 10),
                      VersionText, VersionBack, Qt::AlignRight | Qt::AlignVCenter);
  Label1 = NewLabel(this, QStringLiteral("Lesen Sie bitte auch die"), QRect(15, 294, 0, 0), font(), PlainText,
                    std::nullopt, Qt::AlignLeft);
  KVTLinkLizenz = new TKVTLinkLabel(this);
  KVTLinkLizenz->SetCaption(QStringLiteral("Lizenzvereinbarung"));
  KVTLinkLizenz->move(132, 294);
  KVTLinkLizenz->adjustSize();
  AddMakerAddresses(QPoint(27, 320), QPoint(15, 336), 65);
  LabelNotice = NewLabel(this,
                         QStringLiteral("© Marlevio. Alle Rechte vorbehalten.\nNutzung gemäß der Lizenzvereinbarung."),
                         QRect(65, 364, 272, 30), arial, VersionText, NoticeBack, Qt::AlignCenter);
  btnOK = new TVistaQuadButton(this);
  btnOK->setGeometry(289, 296, 82, 24);
  GuardedConnect(KVTLinkLizenz, &TKVTLinkLabel::OnClick, this, [this] { KVTLinkLizenzClick(); });
}

// Shared by both layouts. Each link takes its height from its caption and its left edge from
// linkLeft, so the two links line up even where the captions do not: Marlevio's captions start at
// 27 and 15, both links at 65.
void TFormInfo::AddMakerAddresses(const QPoint& mailCaption, const QPoint& webCaption, int linkLeft)
{
  // QSize() is -1 by -1, so NewLabel fits the label to its text.
  Label4 = NewLabel(this, QStringLiteral("E-Mail:"), QRect(mailCaption, QSize()), font(), PlainText, std::nullopt,
                    Qt::AlignLeft);
  KVTMailLabel1 = new TKVTMailLabel(this);
  KVTMailLabel1->SetCaption(QString::fromLatin1(ProgramMakerMail));
  KVTMailLabel1->SetMailAdress(QString::fromLatin1(ProgramMakerMail));
  KVTMailLabel1->move(linkLeft, mailCaption.y());
  KVTMailLabel1->adjustSize();
  Label5 = NewLabel(this, QStringLiteral("Internet:"), QRect(webCaption, QSize()), font(), PlainText, std::nullopt,
                    Qt::AlignLeft);
  KVTUrlLabel1 = new TKVTUrlLabel(this);
  KVTUrlLabel1->SetCaption(QString::fromLatin1(ProgramMakerWeb).mid(8));
  KVTUrlLabel1->SetUrl(QString::fromLatin1(ProgramMakerWeb));
  KVTUrlLabel1->move(linkLeft, webCaption.y());
  KVTUrlLabel1->adjustSize();
}

// The text column runs from 64 to 329, which leaves 16 pixels at the right of the 345, the same as
// left of the icon. The OK button ends there too: 247 + 82 = 329.
void TFormInfo::BuildChimewell()
{
  setWindowTitle(QStringLiteral("Chimewell-Info"));
  setFixedSize(345, 174);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(InfoBack));
  setPalette(pal);
  setAutoFillBackground(true);
  setFont(Font(QStringLiteral("Tahoma"), 8));
  ImageIcon = new QLabel(this);
  ImageIcon->setGeometry(16, 16, 32, 32);
  ImageIcon->setScaledContents(true);
  QFont name(QStringLiteral("Tahoma"));
  // The size is in pixels, so the name fits its label of 26 pixels at any screen resolution,
  // unlike the fonts set in points.
  name.setPixelSize(19);
  name.setBold(true);
  LabelName = NewLabel(this, QStringLiteral("Chimewell"), QRect(64, 14, 265, 26), name, VersionText, std::nullopt,
                       Qt::AlignLeft | Qt::AlignVCenter);
  LabelPurpose = NewLabel(this, QStringLiteral("Terminüberwachung zu Marlevio Organizer"), QRect(64, 42, 265, 16),
                          font(), PlainText, std::nullopt, Qt::AlignLeft | Qt::AlignVCenter);
  Label_Version = NewLabel(this, QStringLiteral("Version"), QRect(64, 60, 265, 16), font(), PlainText, std::nullopt,
                           Qt::AlignLeft | Qt::AlignVCenter);
  AddMakerAddresses(QPoint(64, 90), QPoint(64, 106), 116);
  btnOK = new TVistaQuadButton(this);
  btnOK->setGeometry(247, 138, 82, 24);
}

// The labels are still alive here, since Qt deletes the children only in the base class
// destructor.
TFormInfo::~TFormInfo()
{
  if (ImageBanner)
    ImageBanner->clear();
}

// Each layout has its own picture, and the tests load the one that belongs to it. A missing banner
// throws EResNotFound before the last line, so Label_Version then keeps the plain "Version" it was
// built with.
void TFormInfo::FormCreate()
{
  if (ImageBanner)
    LoadJpgResource(*ImageBanner, QStringLiteral("JPG_INFOWIN"));
  if (ImageIcon)
    ImageIcon->setPixmap(LoadResPixmap(QStringLiteral("CWICO_ACTIVE")));
  Label_Version->setText(QString::fromLatin1(ProgramVersionText));
}

void TFormInfo::btnOKClick()
{
  done(MR::OK);
}

// QDialog comes here for Escape and for the window's close button, so both end with MR::Cancel
// instead of QDialog's own result.
void TFormInfo::reject()
{
  done(MR::Cancel);
}

// The licence is a topic of the program's help, next to topic 1034 that the window sets as its own
// help context.
void TFormInfo::KVTLinkLizenzClick()
{
  ShowHelpTopic(1033);
}
