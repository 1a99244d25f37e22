// Paper sizes in points (1/72 inch), as print queues and PDF pages give them.
#pragma once

struct PaperSize {
    double width = 0;
    double height = 0;
};
constexpr PaperSize paper_a4{595.276, 841.89};
constexpr PaperSize paper_letter{612, 792};
