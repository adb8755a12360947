#pragma once

// The sounds' module (marlevio_sound): the only piece that links Qt Multimedia, which with
// PulseAudio and its codecs costs every start several milliseconds in the loader. The
// programs open it at the first sound (RealServices.cpp).

#include "Services.h"

// The module's one entry point: a new sound player, owned by the caller.
using TCreateSound = ISound* (*)();
inline constexpr char CreateSoundEntry[] = "MarlevioCreateSound";

#include <QString>

#include <memory>

// Where the programs find the module: beside the program, in the installation's module
// folder or in the build folder; empty when it is nowhere.
QString SoundModuleFile();
// Opens the module `file` and makes a player; null with a German reason in *error when
// the file is missing or is no sounds' module.
std::unique_ptr<ISound> OpenSoundModule(const QString& file, QString* error);
