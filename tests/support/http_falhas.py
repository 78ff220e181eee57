"""A loopback HTTP server for transfers that go wrong.

/cortado  promises 1 000 000 bytes, sends 100 000 and closes the connection.
/lento    sends 2 000 000 bytes in 16 KiB pieces, one every 50 ms.
Usage: python3 http_falhas.py PORT
"""
import http.server
import sys
import time


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path not in ("/cortado", "/lento"):
            self.send_error(404)
            return
        total = 1_000_000 if self.path == "/cortado" else 2_000_000
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(total))
        self.end_headers()
        try:
            if self.path == "/cortado":
                self.wfile.write(b"\x00" * 100_000)
                self.wfile.flush()
            else:
                for _ in range(total // 16384):
                    self.wfile.write(b"\x01" * 16384)
                    self.wfile.flush()
                    time.sleep(0.05)
        except (BrokenPipeError, ConnectionResetError):
            pass
        self.close_connection = True

    def log_message(self, *args):
        pass


http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler).serve_forever()
