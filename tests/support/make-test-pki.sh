#!/bin/sh
# Makes a throw-away certificate authority and the server certificates the TLS tests use, in the
# folder given (created if needed). Nothing here is trusted anywhere but in the tests that pass
# ca.pem to the client. The build makes them once, on the build machine, for the test programs
# of every system it builds for (openssl need not be where they run); the end-to-end scripts and
# the benchmarks make theirs as they start.
#
#   ca.pem                 the authority the tests trust; each certificate it issued is followed
#                          in its file by the authority's, as a server sends its chain
#   good.pem               for game.example, localhost and 127.0.0.1, issued by ca.pem
#   expired.pem            the same names, its validity already over
#   wrong-host.pem         for other.example only
#   untrusted.pem          the good names, issued by an authority nobody trusts
#   self-signed.pem        the good names, signed by itself
#   cn-only.pem            game.example and 127.0.0.1 in the common name only, no subjectAltName
#   cn-not-san.pem         game.example in the common name, other.example in subjectAltName
#   ip-as-name.pem         127.0.0.1 as a DNS name, no IP address entry
#   wildcard.pem           *.game.example
#   server.key             the key of all of them
#
# RSA keys, not EC ones: Wine's Schannel imports only RSA keys for a server of its own.
set -eu
dir=$1
days=${KEVROLA_TEST_PKI_DAYS:-3650}
mkdir -p "$dir"
cd "$dir"

key() { openssl genrsa -traditional -out "$1" 2048 2>/dev/null; }
names='subjectAltName=DNS:game.example,DNS:localhost,IP:127.0.0.1'

key ca.key
openssl req -x509 -new -key ca.key -out ca.pem -subj '/CN=Kevrola Test Authority' -days "$days" \
    -addext 'basicConstraints=critical,CA:TRUE' -addext 'keyUsage=critical,keyCertSign'
key stranger-ca.key
openssl req -x509 -new -key stranger-ca.key -out stranger-ca.pem -subj '/CN=Stranger Authority' \
    -days "$days" -addext 'basicConstraints=critical,CA:TRUE' -addext 'keyUsage=critical,keyCertSign'

key server.key

issue() { # out, authority, days, subject, names (empty: no subjectAltName)
    openssl req -new -key server.key -out "$1.csr" -subj "$4"
    { [ -z "$5" ] || printf '%s\n' "$5"; printf 'basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n'; } \
        > "$1.ext"
    openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -out "$1" \
        -days "$3" -extfile "$1.ext" 2>/dev/null
    # The chain as servers send it, the issuer after the certificate: a client finds the
    # authority it trusts by it alone (Wine's Schannel looks nowhere else).
    cat "$2.pem" >> "$1"
    rm -f "$1.ext" "$1.csr"
}
issue good.pem ca "$days" /CN=game.example "$names"
issue expired.pem ca -1 /CN=game.example "$names"
# Clients match the common name too: it must not name the host either.
issue wrong-host.pem ca "$days" /CN=other.example 'subjectAltName=DNS:other.example'
issue untrusted.pem stranger-ca "$days" /CN=game.example "$names"
issue cn-only.pem ca "$days" /CN=game.example/CN=127.0.0.1 ''
issue cn-not-san.pem ca "$days" /CN=game.example 'subjectAltName=DNS:other.example'
issue ip-as-name.pem ca "$days" /CN=other.example 'subjectAltName=DNS:127.0.0.1'
issue wildcard.pem ca "$days" /CN=wildcard 'subjectAltName=DNS:*.game.example'
openssl req -x509 -new -key server.key -out self-signed.pem -subj '/CN=game.example' \
    -days "$days" -addext "$names"
rm -f ./*.srl
