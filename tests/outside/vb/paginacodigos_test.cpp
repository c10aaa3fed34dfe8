// Text in single-byte code pages.
#include "outside/vb/paginacodigos.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// ACodigos turns text into bytes of a single-byte code page and DeCodigos turns them back, so a
// round trip through the default page gives back the same text.
TEST(PaginaCodigos, SingleByteText) {
    const QString t = QString::fromUtf8("Ñandú €");
    EXPECT_EQ(ACodigos(t), QByteArray("\xD1"
                                      "and\xFA"
                                      " \x80"));
    EXPECT_EQ(DeCodigos(ACodigos(t)), t);
    // IBM850 has no byte for the euro, so that character becomes "?" while the rest still
    // converts.
    EXPECT_EQ(ACodigos(t, QStringLiteral("IBM850")), QByteArray("\xA5"
                                                                "and\xA3"
                                                                " ?"));
    EXPECT_EQ(ACodigos(QString::fromUtf8("a✓b")), QByteArray("a?b"));
    // The emoji is two UTF-16 units, yet it yields a single "?", the same as a one-unit character
    // outside the page.
    EXPECT_EQ(ACodigos(QString::fromUtf8("a😀b")), QByteArray("a?b"));
    // An unknown page name gives the same bytes as the default page.
    EXPECT_EQ(ACodigos(t, QStringLiteral("no-such-page")), ACodigos(t));
}

}  // namespace
