#pragma once

// The about box of both programs. The organizer's shows its banner picture with the
// version, the licence link and the maker's addresses; Chimewell's is a small dialog
// with the program's icon and name, the version and the same addresses.

#include <QDialog>

class QLabel;
class TKVTLinkLabel;
class TKVTMailLabel;
class TKVTUrlLabel;
class TVistaQuadButton;

inline constexpr char ProgramVersionText[] = "Version 3.2.1 (64-bit)";
inline constexpr char ProgramMakerMail[] = "kontakt@marlevio.example";
inline constexpr char ProgramMakerWeb[] = "https://www.marlevio.example";

enum class TInfoProgram { Marlevio, Chimewell };

class TFormInfo : public QDialog {
  Q_OBJECT

public:
  explicit TFormInfo(QWidget* parent = nullptr, TInfoProgram program = TInfoProgram::Marlevio);
  ~TFormInfo() override;

  TInfoProgram Program() const { return FProgram; }

  // The organizer's look.
  QLabel* ImageBanner = nullptr;
  QLabel* Label_Version = nullptr;
  QLabel* Label_BS = nullptr;
  QLabel* Label1 = nullptr;
  TKVTLinkLabel* KVTLinkLizenz = nullptr;
  QLabel* Label4 = nullptr;
  TKVTMailLabel* KVTMailLabel1 = nullptr;
  QLabel* Label5 = nullptr;
  TKVTUrlLabel* KVTUrlLabel1 = nullptr;
  QLabel* LabelNotice = nullptr;
  TVistaQuadButton* btnOK = nullptr;
  // Chimewell's look (besides Label_Version, the two address labels and btnOK).
  QLabel* ImageIcon = nullptr;
  QLabel* LabelName = nullptr;
  QLabel* LabelPurpose = nullptr;

  void FormCreate();
  void btnOKClick();
  void KVTLinkLizenzClick();
  void reject() override;

private:
  void BuildMarlevio();
  void BuildChimewell();
  // "E-Mail:" and "Internet:" with the maker's two links, both looks share them.
  void AddMakerAddresses(const QPoint& mailCaption, const QPoint& webCaption, int linkLeft);

  TInfoProgram FProgram;
};
