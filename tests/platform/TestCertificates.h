#pragma once
// Certificates made at test time for a local HTTPS server: an authority of the test's
// own and a server certificate for 127.0.0.1 that it signed.
#include <filesystem>
#include <string>

#include "tests/platform/SourcesTestSupport.h"

namespace kestrune::sourcestest {

// Makes a certificate authority and a server certificate for 127.0.0.1 signed by it,
// named `<prefix>ca.pem`, `<prefix>leaf.pem`, `<prefix>leaf.key`.
inline bool makeCertificates(const std::filesystem::path& dir, const std::string& prefix) {
  const std::string d = dir.string() + "/" + prefix;
  const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
  const std::string script =
      "set -e; openssl req -x509" + ec + "-keyout '" + d + "ca.key' -out '" + d +
      "ca.pem' -days 2 -subj '/CN=Test Authority " + prefix +
      "' -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign"
      " 2>/dev/null; openssl req" +
      ec + "-keyout '" + d + "leaf.key' -out '" + d + "leaf.csr' -subj '/CN=127.0.0.1' 2>/dev/null; printf '" +
      "subjectAltName=IP:127.0.0.1\\nbasicConstraints=CA:FALSE\\nextendedKeyUsage=serverAuth\\n' > '" + d +
      "ext'; openssl x509 -req -in '" + d + "leaf.csr' -CA '" + d + "ca.pem' -CAkey '" + d +
      "ca.key' -CAcreateserial -out '" + d + "leaf.pem' -days 2 -extfile '" + d + "ext' 2>/dev/null";
  ChildProcess openssl({"bash", "-c", script});
  return openssl.wait(30000) == 0;
}

}  // namespace kestrune::sourcestest
