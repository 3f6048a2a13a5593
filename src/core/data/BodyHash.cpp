#include "BodyHash.h"

#include <xxhash.h>

#include <new>

void BodyHash::FreeState::operator()(XXH3_state_s *state) const
{
    XXH3_freeState(state);
}

BodyHash::BodyHash() : m_state(XXH3_createState())
{
    if (!m_state)
        throw std::bad_alloc();
    reset();
}

BodyHash::~BodyHash() = default;

void BodyHash::reset()
{
    XXH3_128bits_reset(m_state.get());
}

void BodyHash::addData(QByteArrayView bytes)
{
    XXH3_128bits_update(m_state.get(), bytes.data(), std::size_t(bytes.size()));
}

QByteArray BodyHash::result() const
{
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(m_state.get()));
    return QByteArray(reinterpret_cast<const char *>(canonical.digest), qsizetype(sizeof canonical.digest));
}
