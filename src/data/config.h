#pragma once

#include <QHash>
#include <QString>

namespace garo {

// Settings of one connection, in the order garo.ini gives them.
struct TRConProp
{
    bool embedded = false;
    QString host;
    QString port;
    QString database;
    QString user;
    QString password;
};

// garo.ini beside the executable. Every read opens the file, reads what it needs and closes
// it again, so a value changed while the program runs counts from its next use.
class Config
{
public:
    // `folder` is where garo.ini and the manual garo.qch lie; by default the executable's folder.
    explicit Config(QString folder = {});

    QString folder() const { return m_folder; }
    QString path() const; // folder + "garo.ini"
    QString helpFilePath() const; // folder + "garo.qch"
    bool exists() const;

    // Value of `key` in `section`, matched without regard to letter case and trimmed, without
    // the quotes around it; `fallback` when the key is absent or the file missing. Lines may
    // end with CR LF, LF or CR. Raises Error when the file is there but cannot be read, or
    // when a value of the section holds a NUL character.
    QString value(const QString &section, const QString &key, const QString &fallback = {}) const;
    // Every key of `section` (names in lower case) with its trimmed value, read in one go.
    QHash<QString, QString> section(const QString &name) const;

    // The [database] keys; without a host, a relative database path is taken from folder().
    TRConProp databaseSettings() const;
    QString readDefault(const QString &key) const { return value("defaults", key); }
    QString readParameter(const QString &key) const { return value("parameters", key); }

    int defaultVatRateKey() const; // [defaults] stawka_vat
    int defaultUnitKey() const; // [defaults] jednostka_miary
    int userRecordKey() const; // [parameters] k_ua_id

private:
    QString m_folder;
};

// Whole number in decimal digits with an optional sign; anything else, the empty text
// included, raises ConversionError naming the text (its start only, when it is long).
int toInteger(const QString &text);

// A value of the file or of the user as a message shows it: at most `max` characters, cut
// with an ellipsis. A message box takes minutes to lay out a text of a megabyte.
QString abbreviated(const QString &text, int max = 40);

// The folder of the running executable, ending with a separator.
QString executableFolder();

} // namespace garo
