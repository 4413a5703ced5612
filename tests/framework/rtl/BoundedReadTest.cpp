#include "BoundedRead.h"
#include <QBuffer>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <utility>

namespace {

// A stream that does not tell its size, as a pipe or a socket does not; it hands out at most
// 1000 bytes a read, as they come.
class TPipe : public QIODevice
{
public:
    explicit TPipe(QByteArray Data) : m_data(std::move(Data)) {}
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *To, qint64 Max) override
    {
        const qint64 n = std::min<qint64>({Max, 1000, m_data.size() - m_at});
        std::copy_n(m_data.constData() + m_at, n, To);
        m_at += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qsizetype m_at = 0;
};

TEST(BoundedRead, ReadsWhatIsThereUpToTheLimitFromTheStreamsPosition)
{
    struct Case
    {
        qsizetype Size, Skip;
        qint64 Limit;
    };
    // Empty, small under a large limit, exactly the limit, over it, past several pieces, and
    // from a position inside the stream.
    for (const Case c : {Case{0, 0, 10}, Case{5, 0, 64 << 20}, Case{10, 0, 10}, Case{11, 0, 10},
                         Case{300000, 0, 200001}, Case{300000, 0, 400000}, Case{100, 40, 1000}}) {
        QByteArray data(c.Size, Qt::Uninitialized);
        for (qsizetype i = 0; i < data.size(); ++i)
            data[i] = char(i * 7);
        const QByteArray expected = data.mid(c.Skip, qsizetype(c.Limit));
        for (const bool sequential : {false, true}) {
            QByteArray source = data;
            std::unique_ptr<QIODevice> stream;
            if (sequential)
                stream = std::make_unique<TPipe>(data);
            else
                stream = std::make_unique<QBuffer>(&source);
            ASSERT_TRUE(stream->open(QIODevice::ReadOnly));
            if (sequential)
                stream->skip(c.Skip);
            else
                stream->seek(c.Skip);
            const QByteArray read = ReadAtMost(*stream, c.Limit);
            EXPECT_EQ(read, expected) << c.Size << " bytes from " << c.Skip << " under " << c.Limit
                                      << (sequential ? ", sequential" : "");
            // What it sets aside follows what it read, not the limit.
            EXPECT_LE(read.capacity(), std::max<qsizetype>(4 * read.size(), 128 * 1024));
        }
    }
}

} // namespace
