#!/usr/bin/python3
"""Stands in for network printers: each NAME=PORT listens on 127.0.0.1:PORT and
writes every job it receives, byte for byte, to DIR/NAME-<n>.bin."""
import os
import socket
import sys
import threading


def serve(folder, name, port):
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", port))
    srv.listen(4)
    n = 0
    while True:
        conn, _ = srv.accept()
        n += 1
        part = os.path.join(folder, f".{name}-{n}.part")
        with conn, open(part, "wb") as out:
            while True:
                data = conn.recv(65536)
                if not data:
                    break
                out.write(data)
        # Appears complete or not at all.
        os.rename(part, os.path.join(folder, f"{name}-{n}.bin"))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    threads = []
    for arg in sys.argv[2:]:
        name, port = arg.split("=")
        t = threading.Thread(target=serve, args=(folder, name, int(port)), daemon=True)
        t.start()
        threads.append(t)
    for t in threads:
        t.join()


if __name__ == "__main__":
    main()
