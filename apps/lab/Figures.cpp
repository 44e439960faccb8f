/*
 * Flattens a run's result into one row of plain numbers: levels and field size sit beside the
 * averages, and the pressures of the single walls are left out.
 */
#include "apps/lab/Figures.h"

namespace lab {

Figures FiguresOf(const Result& result) {
    Figures figures;
    figures.temperature = result.run.temperature;
    figures.volume = result.run.volume;
    figures.balls = result.balls;
    figures.ballSize = result.ballSize;
    figures.fieldWidth = result.run.field.width;
    figures.fieldHeight = result.run.field.height;
    figures.ticks = result.ticks;
    figures.pressure = result.pressure;
    figures.v2 = result.v2;
    figures.paOverNv2 = result.paOverNv2();
    figures.collisionsPerTick = result.collisionsPerTick;
    return figures;
}

}  // namespace lab
