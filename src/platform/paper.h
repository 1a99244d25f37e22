// Paper sizes in points (1/72 inch), as print queues and PDF pages give them.
#pragma once

struct PaperSize {
    double width = 0;
    double height = 0;
};
constexpr PaperSize paper_a4{595.276, 841.89};
constexpr PaperSize paper_letter{612, 792};

// The paper and the part of it a printer reaches: the margins it cannot print in, points.
struct PrintableArea {
    PaperSize paper = paper_a4;
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
};
