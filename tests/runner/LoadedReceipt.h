#pragma once

#include "../print/EscPosDecoder.h"

#include "print/DocPrinter.h"
#include "print/EscPosJob.h"
#include "print/PrinterSettings.h"
#include "support/RunTask.h"

#include <QImage>
#include <chrono>

// The receipt job the engine makes of the page it holds, with the printer's
// settings: what the test cupsd must have been sent.
struct LoadedReceipt {
    ThermalShot shot;
    QByteArray job;

    static LoadedReceipt capture()
    {
        const ThermalShot shot = test_support::runTask(
            DocPrinter::engine().captureThermal(PrinterSettings::widthDots(), QString()), std::chrono::seconds(60));
        return {shot, EscPosJob::build(shot.rgba, shot.width, shot.height, PrinterSettings::copies(),
                                       PrinterSettings::cutPaper(), PrinterSettings::feedLines(),
                                       PrinterSettings::rasterMode())};
    }

    // The dots of the job's single copy; a null picture when it holds another count.
    QImage printed() const
    {
        const QList<escpos_decoder::Copy> copies = escpos_decoder::decode(job);
        return copies.size() == 1 ? escpos_decoder::picture(copies[0]) : QImage();
    }
};
