#pragma once

// The small dialog, opened from the contact editor, that renames the heading and the five
// captions of the user-defined contact fields (SelfDefCaption, SelfDefNames). The new
// captions stay in memory; the settings keep them at program exit.

#include <QDialog>

#include <array>

class QLineEdit;
class TVistaQuadButton;

class TFormSelfDef : public QDialog {
  Q_OBJECT

public:
  explicit TFormSelfDef(QWidget* parent = nullptr);

  QLineEdit* EditSelfDefCaption = nullptr;
  std::array<QLineEdit*, 5> EditSelfDefNames{};
  std::array<QLineEdit*, 5> EditSelfDefStrings{};
  TVistaQuadButton* btnReset = nullptr;
  TVistaQuadButton* btnOK = nullptr;
  TVistaQuadButton* btnCancel = nullptr;

  void FormShow();
  void btnResetClick();
  void btnOKClick();

protected:
  void showEvent(QShowEvent* e) override;
};
