#!/usr/bin/env bash
# Sourced: the certificates with which the native loopback server serves HTTPS to programs under
# Wine. WinHTTP under Wine checks a server certificate more strictly than OpenSSL does:
#   - the issuing CA must be in the system's store (Wine reads the machine's bundle);
#   - revocation is checked (cpprestsdk turns it on), so the certificate must name a CRL
#     distribution point that answers: an http URL on loopback, served by the plain server;
#   - the host must be a name (localhost): an IP address in the subject alternative names is refused.
# The CA may vouch only for localhost and 127.0.0.0/8 (name constraints) and its key is deleted as
# soon as it has signed, so trusting it system-wide for a test run exposes nothing else.

# make_test_ca DIR: the CA (DIR/ca.pem) and its empty CRL (DIR/ca.crl, DER); the key is kept in
# DIR until make_server_certificate has signed.
make_test_ca() {
  local dir="$1"
  mkdir -p "$dir"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 \
    -keyout "$dir/ca.key" -out "$dir/ca.pem" -subj "/CN=Fetchling loopback test CA" \
    -addext "basicConstraints=critical,CA:TRUE,pathlen:0" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -addext "nameConstraints=critical,permitted;DNS:localhost,permitted;IP:127.0.0.0/255.0.0.0" \
    2>/dev/null
  printf '[ca]\ndefault_ca = test\n[test]\ndatabase = %s\ncrlnumber = %s\ndefault_md = sha256\ndefault_crl_days = 2\n' \
    "$dir/index.txt" "$dir/crlnumber" >"$dir/ca.cnf"
  : >"$dir/index.txt"
  echo 01 >"$dir/crlnumber"
  openssl ca -config "$dir/ca.cnf" -gencrl -keyfile "$dir/ca.key" -cert "$dir/ca.pem" \
    -out "$dir/ca.crl.pem" 2>/dev/null
  openssl crl -in "$dir/ca.crl.pem" -outform DER -out "$dir/ca.crl"
}

# make_server_certificate DIR CRL_URL: DIR/server.pem and DIR/server.key for localhost and
# 127.0.0.1, then the CA's key is deleted.
make_server_certificate() {
  local dir="$1" crl_url="$2"
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout "$dir/server.key" \
    -out "$dir/server.csr" -subj "/CN=localhost" 2>/dev/null
  printf 'subjectAltName = DNS:localhost, IP:127.0.0.1\nbasicConstraints = CA:FALSE\nextendedKeyUsage = serverAuth\ncrlDistributionPoints = URI:%s\n' \
    "$crl_url" >"$dir/server.ext"
  openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" -set_serial 2 \
    -days 2 -extfile "$dir/server.ext" -out "$dir/server.pem" 2>/dev/null
  rm -f "$dir/ca.key"
}

# trust_test_ca DIR: adds the CA to the system's store until untrust_test_ca (root only).
test_ca_anchor=""
trust_test_ca() {
  test_ca_anchor="/usr/local/share/ca-certificates/fetchling-loopback-test-ca-$$.crt"
  cp "$1/ca.pem" "$test_ca_anchor"
  update-ca-certificates >/dev/null 2>&1
}
untrust_test_ca() {
  [[ -n "$test_ca_anchor" ]] || return 0
  rm -f "$test_ca_anchor"
  test_ca_anchor=""
  update-ca-certificates --fresh >/dev/null 2>&1 || true
}
