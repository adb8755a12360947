/*
 * Shows one file as a small picture in a framed panel. SetPreFile checks the file and has
 * RenderPreview draw it into the off-screen image FArea; the child widget TPreViewImage only
 * copies that image to the screen and reports clicks. FPreViewOK, FShowAllFiles and FPreFile
 * together decide through Showing whether the panel highlights, prints the file name and reacts to
 * a click. A loading error is held back until the panel is in a consistent state and then passed
 * on to the caller.
 */
#include "MarlevioPreView.h"

#include "Errors.h"
#include "FileIcons.h"
#include "FilesUnit.h"
#include "MarlevioCurs.h"
#include "KVT_Utils.h"
#include "Services.h"
#include "ThumbsRender.h"
#include "VistaDraw.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

#include <exception>

namespace {

// The colour sets are filled by position, so the order of these fields must match the lists in
// PreviewColors.
struct TPreviewColors {
  QColor BodyTop, BodyBottom, BandTop, BandBottom, HeadTop, HeadBottom, Frame, Name;
};

// The alpha part is zero here, but QColor::fromRgb ignores it and gives an opaque colour.
constexpr QRgb GreyText = 0xB0B0B0; // RGB(176, 176, 176)

TPreviewColors PreviewColors(bool highlighted)
{
  if (highlighted)
    return {QColor(255, 252, 217), QColor(255, 231, 147), QColor(255, 214, 73), QColor(255, 226, 130),
            QColor(255, 226, 130), QColor(255, 214, 73), QColor(239, 159, 38), QColor(19, 44, 81)};
  return {QColor(222, 238, 252), QColor(195, 219, 246), QColor(179, 209, 244), QColor(206, 226, 249),
          QColor(206, 226, 249), QColor(179, 209, 244), QColor(111, 157, 217), QColor(75, 94, 124)};
}

} // namespace

// The picture area: shows the rendered image, opens the file on a click.
class TPreViewImage : public TGuarded<QWidget> {
public:
  explicit TPreViewImage(TMarlevioPreView* owner) : TGuarded<QWidget>(owner), FOwner(owner) {}

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter p(this);
    // Drawn unscaled: the widget and FArea both have the size of ImageRect.
    p.drawImage(0, 0, FOwner->AreaImage());
  }
  void mouseReleaseEvent(QMouseEvent* e) override
  {
    // Letting go outside the widget cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
      FOwner->PreViewImageClick();
  }

private:
  TMarlevioPreView* FOwner;
};

TMarlevioPreView::TMarlevioPreView(QWidget* parent) : TGuarded<QWidget>(parent)
{
  setFixedSize(PanelWidth, PanelHeight);
  setAttribute(Qt::WA_Hover);
  FPreViewImage = new TPreViewImage(this);
  FPreViewImage->setGeometry(ImageRect);
  FPreViewImage->setCursor(GetCursor(LinkCursor()));
  FArea = QImage(ImageRect.size(), QImage::Format_RGB32);
  // A new QImage has undefined pixels, so it must be filled before the first paint.
  ClearPreviewCanvas();
  FinishArea(false);
}

void TMarlevioPreView::SetCaption(const QString& value)
{
  if (FCaption != value) {
    FCaption = value;
    update();
  }
}

void TMarlevioPreView::SetFrame(bool value)
{
  if (FFrame != value) {
    FFrame = value;
    update();
  }
}

void TMarlevioPreView::SetPageColor(TColor value)
{
  if (FPageColor != value) {
    FPageColor = value;
    update();
  }
}

QRect TMarlevioPreView::PictureRect(const QSize& picture)
{
  const int w = ImageRect.width();
  const int h = ImageRect.height();
  // The fitted picture is centred with integer halves: a fitted size of 100 by 50 in the area of
  // 148 by 169 starts at (24, 59).
  const QSize d = FitToBox(picture, w, h);
  return QRect(w / 2 - d.width() / 2, h / 2 - d.height() / 2, d.width(), d.height());
}

void TMarlevioPreView::SetPreFile(const QString& value)
{
  FPreFile = value;
  // The order of the tests matters: the lock is asked about only for an existing regular file.
  if (FPreFile.isEmpty() || !QFileInfo(FPreFile).isFile() || IsFileLocked(FPreFile))
    FPreFile.clear();
  // The error is kept so that the tooltip, cursor and repaints below are done before the caller
  // sees it. Only the Exception family is held back; anything else leaves at once.
  std::exception_ptr error;
  try {
    RenderPreview();
  } catch (const Exception&) {
    FPreViewOK = false;
    FinishArea(false);
    error = std::current_exception();
  }
  const bool showing = Showing();
  setToolTip(showing ? QFileInfo(FPreFile).fileName() : QString());
  // The hand appears under the same condition that PreViewImageClick tests before it opens the
  // file.
  FPreViewImage->setCursor(showing && FPreViewSelf ? GetCursor(LinkCursor()) : QCursor(Qt::ArrowCursor));
  FPreViewImage->update();
  update();
  if (error) {
    // The same picture again (the list got the focus back after the error box) is not
    // reported again.
    const bool again = FFailedFile == FPreFile;
    FFailedFile = FPreFile;
    if (!again)
      std::rethrow_exception(error);
  } else if (!FPreFile.isEmpty()) {
    // A file that renders ends the silence: after bad, good, bad the error is reported twice,
    // after bad, bad only once. An empty PreFile does not end it.
    FFailedFile.clear();
  }
}

void TMarlevioPreView::ClearPreviewCanvas()
{
  FArea.fill(Qt::white);
  FPreViewOK = false;
}

void TMarlevioPreView::FinishArea(bool message)
{
  QPainter p(&FArea);
  const int w = FArea.width();
  const int h = FArea.height();
  if (message) {
    QFont font = TahomaFont(8);
    p.setFont(font);
    p.setPen(QColor::fromRgb(GreyText));
    p.drawText(QRect(0, h - 40, w, 40), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
               QStringLiteral("Keine Vorschau möglich"));
  }
  // The frame comes last, so it lies over whatever was drawn up to the edge.
  p.setPen(QColor::fromRgb(GreyText));
  p.setBrush(Qt::NoBrush);
  p.drawRect(0, 0, w - 1, h - 1);
}

void TMarlevioPreView::RenderPreview()
{
  ClearPreviewCanvas();
  const int w = FArea.width();
  const int h = FArea.height();
  if (!FPreFile.isEmpty()) {
    if (IsTextFile(FPreFile)) {
      FPreViewOK = true;
      const QImage page = RenderTextPage(FPreFile, TextPage);
      QPainter p(&FArea);
      p.setRenderHint(QPainter::SmoothPixmapTransform, true);
      p.drawImage(QRect(2, 2, w - 2, h - 2), page);
    } else if (IsPictureFile(FPreFile)) {
      // Set before loading and taken back on an error, so a failed picture never counts as shown.
      FPreViewOK = true;
      QImage bitmap;
      try {
        LoadImageFileToBitmap(FPreFile, bitmap);
      } catch (...) {
        FPreViewOK = false;
        throw;
      }
      if (!bitmap.isNull()) {
        QPainter p(&FArea);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(PictureRect(bitmap.size()), bitmap);
      }
    } else if (FShowAllFiles) {
      QPainter p(&FArea);
      // FPreViewOK stays false for a type symbol; Showing is true here through FShowAllFiles
      // alone.
      DrawTransparent(p, QPoint(w / 2 - 16, h / 2 - 16), FileTypeIcon(FPreFile, 32));
    }
  }
  // The message also appears when no file is set, because ClearPreviewCanvas has reset FPreViewOK.
  FinishArea(!FPreViewOK && !FShowAllFiles);
}

void TMarlevioPreView::PreViewImageClick()
{
  if (Showing() && FPreViewSelf)
    OpenShellFile(FPreFile);
}

void TMarlevioPreView::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  const int W = width();
  const int H = height();
  const TPreviewColors c = PreviewColors(FEnter && Showing());
  // The page colour remains visible around the inset head band; the body and the lower band cover
  // the full width. With a height of 210 the body fills rows 18 to 191 and the name band starts at
  // 192.
  p.fillRect(rect(), TColorToQColor(FPageColor));
  FillGradientV(p, QRect(0, 18, W, H - 36), c.BodyTop, c.BodyBottom);
  FillGradientV(p, QRect(0, H - 18, W, 18), c.BandTop, c.BandBottom);
  FillGradientV(p, QRect(2, 2, W - 4, 16), c.HeadTop, c.HeadBottom);
  if (Showing()) {
    QFont font(MapFontFamily(QStringLiteral("Arial")));
    font.setPixelSize(PointsToPixels(8));
    p.setFont(font);
    p.setPen(c.Name);
    const QRect box = QRect(4, H - 18, W - 8, 18).adjusted(1, 1, -1, -1);
    const QString name = QFileInfo(FPreFile).fileName();
    // A name that is too wide is left-aligned, so the clipping cuts its end and the beginning
    // stays readable.
    const bool fits = TextWidth(font, name) < box.width();
    p.save();
    p.setClipRect(box);
    p.drawText(box, (fits ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine, name);
    p.restore();
  }
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(c.Frame, 1));
  p.setBrush(Qt::NoBrush);
  // The half-pixel offset puts the one-pixel pen on whole pixels, so the straight edges stay
  // sharp.
  p.drawRoundedRect(QRectF(0.5, 0.5, W - 1, H - 1), 2, 2);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QFont caption = TahomaFont(8);
  p.setFont(caption);
  p.setPen(QColor(19, 44, 81));
  const int tw = TextWidth(caption, FCaption);
  const int th = TextHeight(caption, FCaption);
  p.drawText(QRect(W / 2 - tw / 2, 9 - th / 2, tw + 2, th), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, FCaption);
}

void TMarlevioPreView::enterEvent(QEnterEvent* e)
{
  // Qt sends the panel no leave event when the pointer moves on to its child, so the highlight
  // stays while the mouse is over the picture area.
  QWidget::enterEvent(e);
  if (!FEnter) {
    FEnter = true;
    update();
  }
}

void TMarlevioPreView::leaveEvent(QEvent* e)
{
  QWidget::leaveEvent(e);
  FEnter = false;
  update();
}
