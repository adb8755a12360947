/*
 * Declares a Qt dialog whose child widgets are public pointers that start out null, so nothing may
 * use them before they are built. Click handling goes through plain methods, and reject is
 * overridden, so Escape, which QDialog turns into reject, also passes through this class.
 */
#pragma once

// The about box: banner picture, version, licence link, the maker's addresses.

#include <QDialog>

class QLabel;
class TKVTLinkLabel;
class TKVTMailLabel;
class TKVTUrlLabel;
class TVistaQuadButton;

inline constexpr char ProgramVersionText[] = "Version 3.2.1 (64-bit)";
inline constexpr char ProgramMakerMail[] = "kontakt@marlevio.example";
inline constexpr char ProgramMakerWeb[] = "https://www.marlevio.example";

class TFormInfo : public QDialog {
  Q_OBJECT

public:
  explicit TFormInfo(QWidget* parent = nullptr);
  ~TFormInfo() override;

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

  void FormCreate();
  void btnOKClick();
  void KVTLinkLizenzClick();
  void reject() override;
};
