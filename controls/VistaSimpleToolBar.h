#pragma once

// A frame with the tool-bar look for buttons that the form places on it itself (large
// and small stand-alone buttons). With HighLight on, the whole band lights up under the
// pointer; otherwise only the foot band and the caption change.

#include "VistaBarBase.h"

class TVistaSimpleToolBar : public TVistaBarBase {
  Q_OBJECT

public:
  explicit TVistaSimpleToolBar(QWidget* parent = nullptr);

  bool HighLight() const { return FHighLight; }
  void SetHighLight(bool value) { FHighLight = value; }

protected:
  TBarBands Bands() const override;

private:
  bool FHighLight = false;
};
