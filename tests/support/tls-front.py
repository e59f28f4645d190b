#!/usr/bin/env python3
"""TLS in front of a plain test server on 127.0.0.1, for test programs that cannot serve TLS
themselves: a Windows program under Wine, whose Schannel has no working server side. The test
server starts it (TestHttpServer::UseTls); the client under test still speaks TLS through its
own library, and only this end is OpenSSL's.

    tls-front.py CERTIFICATE KEY BACKEND_PORT CONTROL_PORT [PORT]

CERTIFICATE holds the chain to send (the server's certificate first). Each connection is
accepted on PORT (0 or none: any free one), its handshake done, and only then a connection made
to BACKEND_PORT, so the backend sees just what came through a handshake the client accepted;
the request is passed on, then the answer until the backend closes. The front connects to
CONTROL_PORT, says there which port it listens on (one line of digits), and ends when that
connection closes.
"""
import os
import socket
import ssl
import sys
import threading


def serve(context, client, backend_port):
    client.settimeout(60)
    try:
        tls = context.wrap_socket(client, server_side=True)
    except (OSError, ssl.SSLError):
        client.close()
        return
    # One request, then its answer, as HTTP/1.0 has it: the TLS connection is used by one
    # thread only, which OpenSSL asks of it.
    request = b""
    try:
        while b"\r\n\r\n" not in request and b"\n\n" not in request:
            data = tls.recv(65536)
            if not data:
                break
            request += data
        backend = socket.create_connection(("127.0.0.1", backend_port))
    except (OSError, ssl.SSLError):
        tls.close()
        return
    try:
        backend.sendall(request)
        while True:
            data = backend.recv(65536)
            if not data:
                break
            tls.sendall(data)
        # close_notify, then the close at once: the client reads the answer to its end, and
        # need not answer the close_notify for the connection to go.
        tls.setblocking(False)
        tls.unwrap()
    except (OSError, ssl.SSLError, ValueError):
        pass
    finally:
        tls.close()
        backend.close()


def main():
    certificate, key, backend_port, control_port = sys.argv[1:5]
    port = int(sys.argv[5]) if len(sys.argv) > 5 else 0
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    listener = socket.create_server(("127.0.0.1", port))
    control = socket.create_connection(("127.0.0.1", int(control_port)))
    control.sendall(b"%d\n" % listener.getsockname()[1])

    def watch_control():
        try:
            while control.recv(4096):
                pass
        finally:
            os._exit(0)

    threading.Thread(target=watch_control, daemon=True).start()
    while True:
        client, _ = listener.accept()
        threading.Thread(target=serve, args=(context, client, int(backend_port)),
                         daemon=True).start()


if __name__ == "__main__":
    main()
