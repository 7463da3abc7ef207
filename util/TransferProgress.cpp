#include "util/TransferProgress.h"

QString byteSizeText(uint64_t bytes)
{
    constexpr uint64_t KiB = 1024;
    constexpr uint64_t MiB = KiB * 1024;
    constexpr uint64_t GiB = MiB * 1024;
    if (bytes < KiB)
        return QStringLiteral("%1 bytes").arg(bytes);
    const char* unit = "GB";
    uint64_t divisor = GiB;
    if (bytes < MiB) {
        unit = "KB";
        divisor = KiB;
        bytes -= bytes % KiB;
    } else if (bytes < GiB) {
        unit = "MB";
        divisor = MiB;
    }
    // Hundredths in integers; the division by 100 cannot overflow where the multiplication
    // could (counts beyond 2^64 / 100 bytes), so those take the quotient first.
    const uint64_t hundredths = bytes <= UINT64_MAX / 100 ? bytes * 100 / divisor : bytes / divisor * 100;
    const QString number = hundredths % 100 == 0 ? QString::number(hundredths / 100)
                                                 : QString::number(float(hundredths) / 100.0f, 'f', 2);
    return number + QLatin1String(unit);
}

std::pair<int64_t, int64_t> uploadProgressKiB(int64_t sent, uint64_t total, const NodeKey& key, bool starting)
{
    const int model = key.type().index() == 0 ? std::get<0>(key.type()) : 255;
    const auto whole = int64_t(total);
    if (model == 109 || model == 110 || model == 114) {
        if (starting && sent == 0)
            return {0, whole / 512};
        return {(sent + whole) / 1024, whole / 512};
    }
    return {sent / 1024, whole / 1024};
}
