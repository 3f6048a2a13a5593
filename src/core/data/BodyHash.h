#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

struct XXH3_state_s;

// A hash of a document's bytes as they stream in, to tell whether it changed: XXH3's 128
// bits, the same however the bytes were cut into chunks, and cheap enough to run over
// every page of a walk. It tells change, not authorship: a site could make two bodies of
// its own pages collide, and only mislead itself.
class BodyHash
{
public:
    BodyHash();
    ~BodyHash();
    BodyHash(const BodyHash &) = delete;
    BodyHash &operator=(const BodyHash &) = delete;

    void reset();
    void addData(QByteArrayView bytes);
    // The hash of what was added since the last reset, 16 bytes.
    QByteArray result() const;

private:
    struct FreeState
    {
        void operator()(XXH3_state_s *state) const;
    };
    std::unique_ptr<XXH3_state_s, FreeState> m_state;
};
