// C++ wrappers over lumr: argument lists (Lumarin::L10N) and application
// messages (Lumarin::Logging). Header only.
#ifndef LUMR_HH
#define LUMR_HH

#include "lumr.h"

#include <cstdlib>

namespace Lumarin {
namespace L10N {

// Raised when the localisation library refuses an argument.
class LisX {
public:
    explicit LisX(int code) : m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

class LisMgr {
public:
    virtual ~LisMgr() {}
};

// An argument list for one message number; frees its cells on destruction.
class Lis : public LisMgr {
public:
    explicit Lis(int msgno) : m_rec(), m_p(&m_rec) {
        m_rec.msgno = msgno;
        m_rec.head = 0;
    }
    ~Lis() override { lumrLisFree(m_p); }
    Lis(const Lis&) = delete;
    Lis& operator=(const Lis&) = delete;

    void addString(const char* s) { add(LUMR_LIS_STRING, 0, s); }
    void addInt(int v) { add(LUMR_LIS_INT, v, 0); }
    void addLongLong(long long v) { add(LUMR_LIS_LONGLONG, v, 0); }

    const lumrLis_t& record() const { return *m_p; }
    lumrLis_t* recordPtr() { return m_p; }

private:
    void add(int kind, long long n, const char* s) {
        lumrLisAny_t* cell = static_cast<lumrLisAny_t*>(std::malloc(sizeof(lumrLisAny_t)));
        if (!cell) throw LisX(LUMR_E_NOMEM);
        int r = kind == LUMR_LIS_STRING ? lumrLisAny_string(cell, s)
                : kind == LUMR_LIS_INT  ? lumrLisAny_int(cell, static_cast<int>(n))
                                        : lumrLisAny_longlong(cell, n);
        if (r < -6 || r == LUMR_E_NOMEM || r > 1) {
            std::free(cell);
            throw LisX(r);
        }
        lumrLisAddArg(m_p, cell);
    }

    lumrLis_t m_rec;
    lumrLis_t* m_p;
};

}  // namespace L10N

namespace Logging {

template <class T>
class ClassWrap {
public:
    ClassWrap() : m_rec() {}
    T& rec() { return m_rec; }
    const T& rec() const { return m_rec; }

protected:
    T m_rec;
};

class Msg : public ClassWrap<lumrLogMsg_t> {
public:
    virtual ~Msg() { lumrLogFreeMsg(&m_rec); }
};

// A message that carries a copy of an argument list, possibly borrowed from a
// Lis: a borrowed list is detached before the record is freed, so only the
// Lis frees the cells.
class NonDebugMsg : public Msg, public L10N::LisMgr {
public:
    NonDebugMsg() : m_args(), m_borrowed(false) {}
    ~NonDebugMsg() override { detach(); }
    void borrowArgs(const L10N::Lis& l) {
        m_args = l.record();
        m_borrowed = true;
        lumrLogSetArgs(&m_rec, &m_args);
    }

protected:
    void detach() {
        if (m_borrowed) m_args.head = 0;
    }
    lumrLis_t m_args;
    bool m_borrowed;
};

class AppMsg : public NonDebugMsg {
public:
    ~AppMsg() override { detach(); }
};

}  // namespace Logging
}  // namespace Lumarin

#endif
