#pragma once

#include <QByteArray>

// Sets `key` in `section` of an INI text to `value`, leaving every other line as it was:
// sections and keys are matched without regard to letter case, a key already present is
// replaced in place (further copies of it in that section are dropped), a missing key is
// added at the end of its section and a missing section at the end of the text.
QByteArray setIniValue(const QByteArray &ini, const QByteArray &section, const QByteArray &key,
                       const QByteArray &value);
