#include "model/Direction.h"

#include "platform/numeric/Numeric.h"
#include "raster/cSprite.h"

using numeric::checkedIncrement;
using numeric::roundToInt32;

namespace model {

void NewDirection(cSprite& ball, std::int32_t speed, numeric::Random& random) {
    const double bound = speed;
    // The first pass always draws; later passes only while both components came out 0.
    for (std::int32_t pass = 1;; pass = checkedIncrement(pass)) {
        if (pass != 1 && (ball.XDir() != 0 || ball.YDir() != 0)) return;
        ball.XDir(roundToInt32((random.next() * bound - bound / 2) * 2));
        ball.YDir(roundToInt32((random.next() * bound - bound / 2) * 2));
    }
}

}  // namespace model
