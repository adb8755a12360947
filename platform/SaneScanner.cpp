/*
 * Drives scanners through SANE, loaded at run time, and turns what they send into pictures with a
 * stated resolution. SaneLib() binds the library's functions, and Start() initialises SANE through
 * them once for the scanner object. Listing, option editing and scanning each take FLock, then
 * call Start(), and the last two open the device through a handle that closes itself. A scan sets
 * mode, resolution and area in that order, reads the frame into memory and has ImageFromScanLines
 * build the picture. Driver failures come back as TScanStatus values, not as exceptions.
 */
#include "SaneScanner.h"
#include "LateLibrary.h"
#include "PictureResolution.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cstring>
#include <mutex>

namespace {

// libsane is opened at the first scan or scanner list, not at program start (it pulls in
// the USB and network libraries of every backend).
struct TSaneLibCalls : TLateCalls {
  MARLEVIO_LATE_CALL(sane_init);
  MARLEVIO_LATE_CALL(sane_exit);
  MARLEVIO_LATE_CALL(sane_get_devices);
  MARLEVIO_LATE_CALL(sane_open);
  MARLEVIO_LATE_CALL(sane_close);
  MARLEVIO_LATE_CALL(sane_get_option_descriptor);
  MARLEVIO_LATE_CALL(sane_control_option);
  MARLEVIO_LATE_CALL(sane_get_parameters);
  MARLEVIO_LATE_CALL(sane_start);
  MARLEVIO_LATE_CALL(sane_read);
  MARLEVIO_LATE_CALL(sane_cancel);
};

const TSaneLibCalls& SaneLib()
{
  // Binding runs once, on the first call, and C++ makes that initialisation thread-safe, which
  // matters because a device search can get here first from its own thread. A failed load is
  // therefore final for the run, and its warning appears once.
  static const TSaneLibCalls calls = [] {
    static TLateLibrary library({QStringLiteral("libsane.so.1")});
    TSaneLibCalls c;
    // The chain stops at the first function that cannot be bound, so with Complete false some
    // pointers were never looked up. Start() tests Complete before any SANE call is made; new code
    // must go through Start() as well.
    c.Complete = MARLEVIO_LATE_BIND(library, c, sane_init)
               && MARLEVIO_LATE_BIND(library, c, sane_exit)
               && MARLEVIO_LATE_BIND(library, c, sane_get_devices)
               && MARLEVIO_LATE_BIND(library, c, sane_open)
               && MARLEVIO_LATE_BIND(library, c, sane_close)
               && MARLEVIO_LATE_BIND(library, c, sane_get_option_descriptor)
               && MARLEVIO_LATE_BIND(library, c, sane_control_option)
               && MARLEVIO_LATE_BIND(library, c, sane_get_parameters)
               && MARLEVIO_LATE_BIND(library, c, sane_start)
               && MARLEVIO_LATE_BIND(library, c, sane_read)
               && MARLEVIO_LATE_BIND(library, c, sane_cancel);
    if (!c.Complete)
      qWarning("%s", qUtf8Printable(QStringLiteral("Scannen ist nicht möglich: ") + library.Error()));
    return c;
  }();
  return calls;
}

// Translates the result of sane_start and sane_read for the dialogs. Codes without a case of their
// own, such as SANE_STATUS_NO_MEM, end as IoError. A failed sane_open does not come through here,
// Scan judges that itself.
TScanStatus StatusOf(SANE_Status s)
{
  switch (s) {
  case SANE_STATUS_GOOD:
    return TScanStatus::Ok;
  case SANE_STATUS_CANCELLED:
    return TScanStatus::Cancelled;
  case SANE_STATUS_DEVICE_BUSY:
    return TScanStatus::Busy;
  case SANE_STATUS_NO_DOCS:
    return TScanStatus::NoPaper;
  case SANE_STATUS_JAMMED:
    return TScanStatus::Jammed;
  case SANE_STATUS_COVER_OPEN:
    return TScanStatus::CoverOpen;
  case SANE_STATUS_INVAL:
  case SANE_STATUS_ACCESS_DENIED:
    return TScanStatus::NoDevice;
  default:
    return TScanStatus::IoError;
  }
}

// An open device, closed again on every way out.
class TSaneHandle {
public:
  // A failed open leaves get() null and the reason in status(), so callers test get() before they
  // use the handle. Create it with FLock held and after Start() has succeeded.
  explicit TSaneHandle(const QString& name)
  {
    FStatus = SaneLib().sane_open(name.toLocal8Bit().constData(), &FHandle);
    // Whatever the driver left in FHandle after a failure is dropped, or the destructor would
    // close a device that was never opened.
    if (FStatus != SANE_STATUS_GOOD)
      FHandle = nullptr;
  }
  ~TSaneHandle()
  {
    if (FHandle)
      SaneLib().sane_close(FHandle);
  }
  // A copy would close the same device a second time.
  TSaneHandle(const TSaneHandle&) = delete;
  TSaneHandle& operator=(const TSaneHandle&) = delete;
  SANE_Handle get() const { return FHandle; }
  SANE_Status status() const { return FStatus; }

  // The option number of a well-known option name, -1 when the device has none.
  int Find(const char* name) const
  {
    // Option 0 holds the number of options in SANE, so the search starts at 1. It ends at the
    // first null descriptor, which SANE returns for a number past the last option.
    for (SANE_Int i = 1;; ++i) {
      const SANE_Option_Descriptor* d = SaneLib().sane_get_option_descriptor(FHandle, i);
      if (!d)
        return -1;
      // An option that is switched off or read-only counts as absent, so a number returned here
      // can be set at that moment. Setting another option may change this, so look the number up
      // again instead of keeping it.
      if (d->name && std::strcmp(d->name, name) == 0 && SANE_OPTION_IS_ACTIVE(d->cap)
          && SANE_OPTION_IS_SETTABLE(d->cap))
        return i;
    }
  }
  const SANE_Option_Descriptor* Descriptor(int option) const
  {
    // Takes the -1 of Find as well and answers null, which lets callers chain the two and test
    // just the descriptor.
    return option > 0 ? SaneLib().sane_get_option_descriptor(FHandle, option) : nullptr;
  }

private:
  SANE_Handle FHandle = nullptr;
  SANE_Status FStatus = SANE_STATUS_GOOD;
};

// The mode names exactly as the driver spells them, since SetMode has to hand the same text back.
// A device without a mode option, or without a fixed list for it, gives an empty list.
QStringList ModesOf(const TSaneHandle& h)
{
  QStringList modes;
  const SANE_Option_Descriptor* d = h.Descriptor(h.Find(SANE_NAME_SCAN_MODE));
  if (d && d->type == SANE_TYPE_STRING && d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
    for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
      modes << QString::fromUtf8(*s);
  return modes;
}

// A handful of usual resolutions inside the device's range, or its own list.
QList<int> ResolutionsOf(const TSaneHandle& h)
{
  QList<int> result;
  const SANE_Option_Descriptor* d = h.Descriptor(h.Find(SANE_NAME_SCAN_RESOLUTION));
  if (!d)
    return result;
  // SANE stores a resolution either as a plain integer or as 16.16 fixed point. The type decides
  // the conversion, and fractions are cut off: 299.9 becomes 299.
  const bool fixed = d->type == SANE_TYPE_FIXED;
  auto value = [fixed](SANE_Word w) { return fixed ? int(SANE_UNFIX(w)) : int(w); };
  if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
    // Element 0 of a SANE word list is the count, the values follow from 1. A list of {3, 150,
    // 300, 600} gives 150, 300 and 600.
    for (SANE_Int i = 1; i <= d->constraint.word_list[0]; ++i)
      result << value(d->constraint.word_list[i]);
  } else if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
    const int lo = value(d->constraint.range->min);
    const int hi = value(d->constraint.range->max);
    for (int r : {75, 100, 150, 200, 300, 600, 1200})
      if (r >= lo && r <= hi)
        result << r;
    // A range that holds none of the usual values still offers its lowest: 2400 to 4800 gives
    // 2400. A range of 50 to 600 gives 75, 100, 150, 200, 300 and 600.
    if (result.isEmpty())
      result << lo;
  }
  return result;
}

// Asks the device for the value now in force, in whole dpi. 0 means it is unknown: no such option,
// an option smaller than one word, or a failed query.
int CurrentResolution(const TSaneHandle& h)
{
  const int option = h.Find(SANE_NAME_SCAN_RESOLUTION);
  const SANE_Option_Descriptor* d = h.Descriptor(option);
  if (!d || d->size < SANE_Int(sizeof(SANE_Word)))
    return 0;
  SANE_Word w = 0;
  if (SaneLib().sane_control_option(h.get(), option, SANE_ACTION_GET_VALUE, &w, nullptr) != SANE_STATUS_GOOD)
    return 0;
  return d->type == SANE_TYPE_FIXED ? int(SANE_UNFIX(w)) : int(w);
}

void SetResolution(const TSaneHandle& h, int dpi)
{
  const int option = h.Find(SANE_NAME_SCAN_RESOLUTION);
  const SANE_Option_Descriptor* d = h.Descriptor(option);
  if (!d || dpi <= 0)
    return;
  // The word must be in the option's own type: 300 dpi is 300 as an integer but 300 * 65536 =
  // 19660800 in fixed point.
  SANE_Word w = d->type == SANE_TYPE_FIXED ? SANE_FIX(dpi) : SANE_Word(dpi);
  // The driver may round the value to one it supports, and the result is not checked here. Scan
  // reads the resolution back after the page instead of relying on the number asked for.
  SaneLib().sane_control_option(h.get(), option, SANE_ACTION_SET_VALUE, &w, nullptr);
}

void SetMode(const TSaneHandle& h, const QString& mode)
{
  const int option = h.Find(SANE_NAME_SCAN_MODE);
  const SANE_Option_Descriptor* d = h.Descriptor(option);
  // A mode the device does not list, for example one kept from another scanner, is skipped and the
  // device's own setting stays.
  if (!d || mode.isEmpty() || !ModesOf(h).contains(mode))
    return;
  QByteArray value = mode.toUtf8();
  // SANE treats a string value as a buffer of d->size bytes, so the text is padded with zeros to
  // that length and has at least one zero at its end. "Gray" for an option of size 10 becomes 4
  // letters and 6 zeros.
  value.resize(std::max<int>(value.size() + 1, d->size), '\0');
  SaneLib().sane_control_option(h.get(), option, SANE_ACTION_SET_VALUE, value.data(), nullptr);
}

// The area is the whole bed: top left to the lowest, bottom right to the highest value.
void SetWholeBed(const TSaneHandle& h)
{
  const struct {
    const char* Name;
    bool Max;
  } sides[] = {{SANE_NAME_SCAN_TL_X, false}, {SANE_NAME_SCAN_TL_Y, false},
               {SANE_NAME_SCAN_BR_X, true}, {SANE_NAME_SCAN_BR_Y, true}};
  for (const auto& side : sides) {
    const int option = h.Find(side.Name);
    const SANE_Option_Descriptor* d = h.Descriptor(option);
    if (!d || d->constraint_type != SANE_CONSTRAINT_RANGE)
      continue;
    // The limits of the range are already in the option's own type and unit, so they are passed on
    // without conversion.
    SANE_Word w = side.Max ? d->constraint.range->max : d->constraint.range->min;
    SaneLib().sane_control_option(h.get(), option, SANE_ACTION_SET_VALUE, &w, nullptr);
  }
}

// SANE is no thread-safe library: its calls are made from one thread at a time, under
// FLock, as the device search runs on a thread of its own (TScannerSearch) while the
// dialogs open devices on the GUI thread. Recursive, since a scan's keepGoing processes
// the window's events, and nothing may wait there for the scan's own lock.
class TSaneScanner final : public IScanner {
public:
  ~TSaneScanner() override
  {
    // The wait must come before the lock. A search still in Devices() needs FLock to finish, so
    // waiting for it with the lock held would never end.
    WaitForScannerSearches();
    std::lock_guard lock(FLock);
    if (FStarted)
      SaneLib().sane_exit();
  }

  QList<TScanDevice> Devices() override
  {
    std::lock_guard lock(FLock);
    QList<TScanDevice> result;
    if (!Start())
      return result;
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for network scanners too, not just local ones. The list belongs to SANE and
    // is valid until the next such call, so names and labels are copied out while the lock is
    // held.
    if (SaneLib().sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
      return result;
    for (; *list; ++list) {
      const SANE_Device* d = *list;
      QString label = (QString::fromUtf8(d->vendor ? d->vendor : "") + ' '
                       + QString::fromUtf8(d->model ? d->model : ""))
                          .trimmed();
      // A driver may give neither maker nor model; the device name then keeps the row from being
      // blank.
      if (label.isEmpty())
        label = QString::fromUtf8(d->name);
      result << TScanDevice{QString::fromUtf8(d->name), label};
    }
    DistinctScanDeviceLabels(result);
    return result;
  }

  // Returns the row chosen, which is the index into devices, or -1 when the list is empty or the
  // user cancels. A current outside the list preselects the first row.
  int SelectDevice(QWidget* parent, const QList<TScanDevice>& devices, int current) override
  {
    if (devices.isEmpty())
      return -1;
    QDialog dialog(parent);
    dialog.setWindowTitle(QString::fromUtf8("Quellgerät wählen"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    for (const TScanDevice& d : devices)
      list->addItem(d.Label);
    list->setCurrentRow(current >= 0 && current < devices.size() ? current : 0);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QString::fromUtf8("Auswählen"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QString::fromUtf8("Abbrechen"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted)
      return -1;
    return list->currentRow();
  }

  bool EditOptions(QWidget* parent, const TScanDevice& device, TScanOptions& options) override
  {
    QStringList modes;
    QList<int> resolutions;
    int current = 0;
    {
      // The device is open just long enough to read its choices. Handle and lock are both gone
      // before the dialog appears, so a user who leaves it open blocks neither a search nor
      // another use of the scanner.
      std::lock_guard lock(FLock);
      if (!Start())
        return false;
      TSaneHandle h(device.Name);
      if (!h.get())
        return false;
      modes = ModesOf(h);
      resolutions = ResolutionsOf(h);
      current = CurrentResolution(h);
    }
    QDialog dialog(parent);
    dialog.setWindowTitle(QString::fromUtf8("Scaneinstellungen - ") + device.Label);
    // Wide enough for the whole title beside the frame's buttons.
    dialog.setMinimumWidth(dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) + 160);
    auto* form = new QFormLayout(&dialog);
    auto* mode = new QComboBox(&dialog);
    // The caption is for the user, the item data keeps the driver's own name, which goes back into
    // options.Mode.
    for (const QString& m : modes)
      mode->addItem(ModeCaption(m), m);
    const int modeIndex = mode->findData(options.Mode.isEmpty() ? QStringLiteral("Color") : options.Mode);
    if (modeIndex >= 0)
      mode->setCurrentIndex(modeIndex);
    mode->setEnabled(!modes.isEmpty());
    form->addRow(QString::fromUtf8("Farbmodus:"), mode);
    auto* resolution = new QComboBox(&dialog);
    for (int r : resolutions)
      resolution->addItem(QString::number(r) + " dpi", r);
    // An earlier choice comes first, then 300 dpi if offered, then the device's present value. If
    // the result is not in the list, the first entry stays selected.
    const int wanted = options.Resolution > 0 ? options.Resolution : (resolutions.contains(300) ? 300 : current);
    const int resIndex = resolution->findData(wanted);
    if (resIndex >= 0)
      resolution->setCurrentIndex(resIndex);
    resolution->setEnabled(!resolutions.isEmpty());
    form->addRow(QString::fromUtf8("Auflösung:"), resolution);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QString::fromUtf8("Scannen"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QString::fromUtf8("Abbrechen"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
      return false;
    // Written on acceptance alone, so a cancelled dialog leaves the caller's options untouched. An
    // empty list yields an empty mode or 0, which SetMode and SetResolution ignore.
    options.Mode = mode->currentData().toString();
    options.Resolution = resolution->currentData().toInt();
    return true;
  }

  TScanResult Scan(const TScanDevice& device, const TScanOptions& options,
                   const std::function<bool()>& keepGoing) override
  {
    // Declared before the handle, so on return the device is closed first and the lock released
    // after it. The lock is held for the whole scan, including the calls to keepGoing.
    std::lock_guard lock(FLock);
    TScanResult result;
    if (!Start()) {
      result.Status = TScanStatus::NoDevice;
      return result;
    }
    TSaneHandle h(device.Name);
    if (!h.get()) {
      result.Status = h.status() == SANE_STATUS_DEVICE_BUSY ? TScanStatus::Busy : TScanStatus::NoDevice;
      return result;
    }
    // The order matters: with SANE a new mode can change which resolutions and areas are valid.
    // Each step therefore looks its option up afresh and reads the limits that hold after the step
    // before it.
    SetMode(h, options.Mode);
    SetResolution(h, options.Resolution);
    SetWholeBed(h);
    // ReadPage may return at any point without tidying up, since sane_cancel below is reached for
    // each of its results.
    result.Status = ReadPage(h, keepGoing, result.Image);
    // The picture carries the resolution it was scanned at (the device's own when none
    // was asked for), so a saved scan is shown at paper size.
    const int dpi = result.Status == TScanStatus::Ok ? CurrentResolution(h) : 0;
    // 0.0254 metres are an inch, so 300 dpi is stated as 11811 dots per metre. With an unknown
    // resolution the picture is left as it is.
    if (dpi > 0)
      SetStatedResolution(result.Image, qRound(dpi / 0.0254), qRound(dpi / 0.0254));
    // One page per acquisition: whatever else the device holds stays where it is.
    SaneLib().sane_cancel(h.get());
    if (result.Status != TScanStatus::Ok)
      result.Image = QImage();
    return result;
  }

private:
  std::recursive_mutex FLock;
  bool FStarted = false;

  // Call with FLock held. A failed sane_init is tried again at the next call, while success is
  // kept in FStarted, which also tells the destructor that sane_exit is due.
  bool Start()
  {
    if (!FStarted && SaneLib().Complete) {
      SANE_Int version = 0;
      FStarted = SaneLib().sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    }
    return FStarted;
  }

  static QString ModeCaption(const QString& mode)
  {
    if (mode.compare("Color", Qt::CaseInsensitive) == 0)
      return QString::fromUtf8("Farbe");
    if (mode.compare("Gray", Qt::CaseInsensitive) == 0)
      return QString::fromUtf8("Graustufen");
    if (mode.compare("Lineart", Qt::CaseInsensitive) == 0)
      return QString::fromUtf8("Schwarzweiß");
    return mode;
  }

  // Fetches one frame into memory and sets image at the very end, so an early return leaves it as
  // it was. The frame's parameters are asked for after sane_start, when SANE guarantees them to be
  // exact.
  static TScanStatus ReadPage(const TSaneHandle& h, const std::function<bool()>& keepGoing, QImage& image)
  {
    SANE_Status s = SaneLib().sane_start(h.get());
    if (s != SANE_STATUS_GOOD)
      return StatusOf(s);
    SANE_Parameters p{};
    if (SaneLib().sane_get_parameters(h.get(), &p) != SANE_STATUS_GOOD)
      return TScanStatus::IoError;
    // 0 and 1 are the format numbers ImageFromScanLines expects. The separate red, green and blue
    // frames of three-pass scanners keep -1 and are refused.
    int format = -1;
    if (p.format == SANE_FRAME_GRAY)
      format = 0;
    else if (p.format == SANE_FRAME_RGB)
      format = 1;
    if (format < 0 || !p.last_frame || (p.depth != 1 && p.depth != 8 && p.depth != 16))
      return TScanStatus::UnsupportedFormat;
    // The number of lines has an upper bound only, because -1 is a valid answer here. The checks
    // come before memory is reserved from these numbers.
    if (p.pixels_per_line < 1 || p.pixels_per_line > MaxScanSide || p.bytes_per_line < 1
        || p.lines > MaxScanSide)
      return TScanStatus::UnsupportedFormat;
    // Hand scanners do not know their length in advance (lines -1): read up to the limit.
    const qint64 limit = qint64(p.bytes_per_line) * (p.lines > 0 ? p.lines : MaxScanSide);
    QByteArray data;
    // Reserved only for a known length; otherwise the limit is the size of a page of MaxScanSide
    // lines, far more than most scans need.
    if (p.lines > 0)
      data.reserve(limit);
    QByteArray chunk(64 * 1024, '\0');
    for (;;) {
      // Asked before each read of at most 64 KB, so a stop takes effect once the read under way
      // returns. An empty keepGoing means the scan cannot be stopped.
      if (keepGoing && !keepGoing())
        return TScanStatus::Cancelled;
      SANE_Int got = 0;
      s = SaneLib().sane_read(h.get(), reinterpret_cast<SANE_Byte*>(chunk.data()), SANE_Int(chunk.size()), &got);
      if (s == SANE_STATUS_EOF)
        break;
      if (s != SANE_STATUS_GOOD)
        return StatusOf(s);
      // A driver that sends more than it announced is refused before the surplus is stored. With
      // 2550 bytes per line and 3300 lines the limit is 8415000 bytes.
      if (data.size() + got > limit)
        return TScanStatus::UnsupportedFormat;
      data.append(chunk.constData(), got);
    }
    // With the length unknown, the whole lines received are counted and a part line at the end is
    // dropped: 10250 bytes at 1000 per line make 10 lines. No data gives 0 lines, a null image and
    // so IoError, as does a known length with too little data.
    const int lines = p.lines > 0 ? p.lines : int(data.size() / p.bytes_per_line);
    image = ImageFromScanLines(format, p.depth, p.pixels_per_line, p.bytes_per_line, lines, data);
    return image.isNull() ? TScanStatus::IoError : TScanStatus::Ok;
  }
};

} // namespace

std::unique_ptr<IScanner> MakeSaneScanner()
{
  return std::make_unique<TSaneScanner>();
}
