// SPDX-License-Identifier: MIT
#pragma once
// A window table as the checks from outside state it (tests/desktop/tables.py),
// read by the layout tests from the header the build writes from it
// (windowtables.h), so that each table is written down once beside the program.

#include "formkit/look.h"

#include <QMetaType>
#include <cstddef>

namespace formkit::testing {

struct WindowTable {
    struct Row {
        const char* name;       ///< the table's name of the control ("Label1", "Label1(0)")
        const char* container;  ///< the frame or picture area that holds it; null: the client area
        Rect rect;              ///< in twips, from the container's inner corner; as the window opens
        bool placed;            ///< false where the table gives no whole place
        bool autoSize;
        bool hidden;
        double points;  ///< the gothic's size; 0 where the table gives no font
        bool bold;
        bool italic;
    };

    template <std::size_t N>
    constexpr WindowTable(const char* caption_, int clientWidth_, int clientHeight_, const Row (&rows)[N])
        : caption(caption_), clientWidth(clientWidth_), clientHeight(clientHeight_), first(rows), count(N)
    {}

    const Row* begin() const { return first; }
    const Row* end() const { return first + count; }

    const char* caption;
    int clientWidth;
    int clientHeight;
    const Row* first;
    std::size_t count;
};

}  // namespace formkit::testing

Q_DECLARE_METATYPE(formkit::Rect)
