#pragma once
// Project texts made to measure, shared by tests and benchmarks.
#include <QString>

// A scheme of Count labels in rows of fifty; with WithUnknownClass an object of a class that no
// longer exists stands near its top, before the third label.
inline QString LabelsProject(int Count, bool WithUnknownClass)
{
    QString Text = QStringLiteral("object Plant: TXScheme\n  Width = 4000\n  Height = 4000\n");
    for (int i = 1; i <= Count; ++i) {
        if (i == 3 && WithUnknownClass)
            Text += QStringLiteral("  object Gone1: TXRetiredClass\n    Position.X = 5\n  end\n");
        Text += QStringLiteral("  object Label%1: TXLabel\n    Position.X = %2\n    Position.Y = %3\n"
                               "    Value = 'Pump %1'\n  end\n")
                    .arg(i)
                    .arg(i % 50 * 80)
                    .arg(i / 50 * 20);
    }
    return Text + QStringLiteral("end\n");
}
