#!/usr/bin/env python3
"""Loopback peers of the web server tests that hold many connections at once.

held PORT N TARGET        open N connections, then send one GET of TARGET on each; print the
                          number of "HTTP/1.1 200" replies
slow PORT N SECONDS TARGET N connections trickle one byte per second of a GET of TARGET while a
                          probe GET of TARGET goes out every second; print the probes' worst
                          answer time in ms (or -1 for a probe that got no 200) and how many
                          trickling connections are still open at the end
gated PORT GATE           answer one request on PORT only once a connection on GATE opens the
                          gate: 200 "opened"; 504 when none comes within 10 s; prints "ready"
"""
import resource
import selectors
import socket
import sys
import time

soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


def request(target):
    return ("GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n" % target).encode()


def read_reply(sock, timeout):
    sock.settimeout(timeout)
    data = b""
    try:
        while True:
            chunk = sock.recv(65536)
            if not chunk:
                break
            data += chunk
    except OSError:
        pass
    return data


def held(port, n, target):
    socks = [socket.create_connection(("127.0.0.1", port)) for _ in range(n)]
    for s in socks:
        s.sendall(request(target))
    ok = 0
    for s in socks:
        if read_reply(s, 30).startswith(b"HTTP/1.1 200"):
            ok += 1
        s.close()
    print(ok)


def slow(port, n, seconds, target):
    text = request(target).replace(b"Connection: close\r\n", b"X-Pad: " + b"p" * 160 + b"\r\n")
    socks = [socket.create_connection(("127.0.0.1", port)) for _ in range(n)]
    sel = selectors.DefaultSelector()
    worst = 0
    start = time.monotonic()
    for second in range(seconds):
        for s in socks:
            try:
                s.send(text[second:second + 1])
            except OSError:
                pass
        began = time.monotonic()
        probe = socket.create_connection(("127.0.0.1", port))
        probe.sendall(request(target))
        reply = read_reply(probe, 5)
        probe.close()
        took = int((time.monotonic() - began) * 1000)
        if not reply.startswith(b"HTTP/1.1 200"):
            worst = -1
        elif worst >= 0:
            worst = max(worst, took)
        pause = start + second + 1 - time.monotonic()
        if pause > 0:
            time.sleep(pause)
    open_count = 0
    for s in socks:
        s.setblocking(False)
        try:
            if s.recv(1) != b"":
                open_count += 1
        except BlockingIOError:
            open_count += 1
        except OSError:
            pass
        s.close()
    print(worst, open_count)


def gated(port, gate_port):
    server = socket.create_server(("127.0.0.1", port))
    gate = socket.create_server(("127.0.0.1", gate_port))
    print("ready", flush=True)
    conn, _ = server.accept()
    conn.settimeout(10)
    head = b""
    while b"\r\n\r\n" not in head:
        chunk = conn.recv(65536)
        if not chunk:
            return
        head += chunk
    gate.settimeout(10)
    try:
        gate.accept()[0].close()
        body, status = b"opened", b"200 OK"
    except OSError:
        body, status = b"the gate stayed shut", b"504 Gateway Timeout"
    conn.sendall(b"HTTP/1.1 " + status + b"\r\nContent-Type: text/plain\r\nContent-Length: "
                 + str(len(body)).encode() + b"\r\nConnection: close\r\n\r\n" + body)
    conn.close()


if __name__ == "__main__":
    mode, port = sys.argv[1], int(sys.argv[2])
    if mode == "held":
        held(port, int(sys.argv[3]), sys.argv[4])
    elif mode == "slow":
        slow(port, int(sys.argv[3]), int(sys.argv[4]), sys.argv[5])
    elif mode == "gated":
        gated(port, int(sys.argv[3]))
