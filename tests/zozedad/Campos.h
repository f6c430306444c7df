#pragma once
// The settings window's boxes, found by their setting's key.
#include "Un_Principal.h"
#include "janelas/TFilenameEdit.h"

#include <QLineEdit>
#include <gtest/gtest.h>

// The edit box of a setting (a file-name box's own box included).
inline QLineEdit* Edit(const TFm_Principal& j, const char* chave)
{
    QWidget* w = j.Campo(QLatin1StringView(chave));
    if (auto* arquivo = qobject_cast<TFilenameEdit*>(w))
        return arquivo->Edit();
    auto* edit = qobject_cast<QLineEdit*>(w);
    EXPECT_NE(edit, nullptr) << chave;
    return edit;
}
