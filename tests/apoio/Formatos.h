#pragma once
// Fixed regional formats for the tests that write and read dates: the texts
// come out the same on any machine, as they would on one Brazilian machine.
#include "plataforma/DataHora.h"

#include <gtest/gtest.h>

class ComFormatos : public ::testing::Test {
protected:
    void SetUp() override { DefineFormatosData(QStringLiteral("dd/MM/yyyy"), QStringLiteral("HH:mm:ss")); }
    void TearDown() override { DefineFormatosData({}, {}); }
};
