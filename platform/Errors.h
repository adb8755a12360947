#pragma once

// The program's own exception types. Their texts are what the user reads in the error
// box that the guard shows, so they are German and complete.

#include <QString>

#include <exception>

class Exception : public std::exception {
public:
  explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
  const QString& Message() const { return FMessage; }
  const char* what() const noexcept override { return FUtf8.constData(); }

private:
  QString FMessage;
  QByteArray FUtf8;
};

// "Datei %s kann nicht geöffnet werden. %s": file name, then the reason.
class EFOpenError : public Exception {
public:
  EFOpenError(const QString& fileName, const QString& reason);
};

// The folder stayed held by another process for the whole wait: the one open failure that
// is no fault of the file, and passes when the other process is done.
class EFolderBusy : public EFOpenError {
public:
  using EFOpenError::EFOpenError;
};

// "Datei %s kann nicht erstellt werden. %s"
class EFCreateError : public Exception {
public:
  EFCreateError(const QString& fileName, const QString& reason);
};

// "Stream-Lesefehler" unless a more precise text is given.
class EReadError : public Exception {
public:
  EReadError();
  explicit EReadError(const QString& message) : Exception(message) {}
};

// "Stream-Schreibfehler" unless a more precise text is given.
class EWriteError : public Exception {
public:
  EWriteError();
  explicit EWriteError(const QString& message) : Exception(message) {}
};

// A text that is not a valid date, time or number: "'%s' ist kein gültiges Datum" ...
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

// A picture file that has a picture extension but cannot be decoded (or has no reader).
class EInvalidGraphic : public Exception {
public:
  explicit EInvalidGraphic(const QString& fileName);
};
