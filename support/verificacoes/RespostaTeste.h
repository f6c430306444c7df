#pragma once
// What a settings test answers: the verdict and the sentence the operator reads
// (on a failure, with the server's or gbak's own words).
#include <QString>

struct RespostaTeste {
    bool ok = false;
    QString texto;
};
