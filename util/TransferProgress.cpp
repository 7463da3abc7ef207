#include "util/TransferProgress.h"

std::pair<int64_t, int64_t> transferProgress(int64_t done, int64_t total, const NodeKey& key, bool first)
{
    const int code = key.type().index() == 0 ? std::get<0>(key.type()) : 255;
    if (code == 109 || code == 110 || code == 114) {
        if (first && done == 0)
            return {0, total / 512};
        return {(done + total) / 1024, total / 512};
    }
    return {done / 1024, total / 1024};
}
