#pragma once
// The limits every web request runs under. The time-outs end a transfer
// that a silent or crawling server would otherwise keep alive for ever
// (a query's Cancel waits for its transfer to end); the body cap keeps a
// server's claimed or real length from growing the process. Tests shorten
// them.

#include <cstddef>
#include <string>

namespace midp {

struct HTTPSettings {
    // The trusted certificates (a PEM bundle); empty: the machine's setting
    // ca_file (qx::Platform::GetCAFile), and the system's bundle when that
    // is empty too.
    std::string caFile;
    // The connection, TLS handshake included, must stand within this.
    long connectTimeoutMs = 15000;
    // A transfer slower than this many bytes a second for lowSpeedSeconds
    // is abandoned.
    long lowSpeedBytesPerSecond = 1;
    long lowSpeedSeconds = 30;
    // The largest answer body kept; a longer one (claimed or sent) fails.
    std::size_t maxBodyBytes = 4u * 1024u * 1024u;
};

}  // namespace midp
