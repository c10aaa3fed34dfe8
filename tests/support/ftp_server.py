"""A small FTP server on loopback for the tests and the benchmark.

Usage: ftp_server.py HOME USER PASSWORD [--throttle BYTES_PER_SECOND] [--no-mlsd]
                     [--full] [--drop-on-stor]
Listens on 127.0.0.1 on a free port and prints "PORT <n>" on its first line.
--full answers every upload (STOR) as a server whose disk is full does (552);
--drop-on-stor cuts the connection, unanswered, when an upload begins.
"""
import sys
import logging

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    home, user, password = sys.argv[1:4]
    extra = sys.argv[4:]
    logging.basicConfig(level=logging.CRITICAL)
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, home, perm="elradfmwMT")

    class Handler(FTPHandler):
        pass

    Handler.authorizer = authorizer
    Handler.banner = "kv test server"
    Handler.auth_failed_timeout = 0.05
    Handler.permit_foreign_addresses = False
    # Names are bytes, as on any Linux server: a name that is not UTF-8
    # (written by an older program in a single-byte code page) is listed
    # and taken back byte for byte.
    Handler.unicode_errors = "surrogateescape"
    if "--no-mlsd" in extra:
        Handler.proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k not in ("MLSD", "MLST")}
    if "--full" in extra:
        def stor_full(self, file, mode="w"):
            self.respond("552 Requested file action aborted: exceeded storage allocation (disk full).")
        Handler.ftp_STOR = stor_full
    if "--drop-on-stor" in extra:
        def stor_drop(self, file, mode="w"):
            self.close()
        Handler.ftp_STOR = stor_drop
    if "--throttle" in extra:
        rate = int(extra[extra.index("--throttle") + 1])
        dtp = ThrottledDTPHandler
        dtp.read_limit = rate
        dtp.write_limit = rate
        Handler.dtp_handler = dtp
    else:
        Handler.dtp_handler.ac_in_buffer_size = 1024 * 1024
        Handler.dtp_handler.ac_out_buffer_size = 1024 * 1024
    server = FTPServer(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.address[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
