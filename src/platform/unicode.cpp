#include <QString>

#include "platform/platform.h"

std::string platformComposeCanonical(const std::string& text)
{
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // QString replaces invalid sequences; hand such text back untouched
    // rather than with replacement characters.
    QByteArray back = s.toUtf8();
    if (back.size() != static_cast<qsizetype>(text.size()) ||
        std::string(back.constData(), static_cast<size_t>(back.size())) != text)
        return text;
    QByteArray composed = s.normalized(QString::NormalizationForm_C).toUtf8();
    return std::string(composed.constData(), static_cast<size_t>(composed.size()));
}
