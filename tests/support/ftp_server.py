"""A small FTP server on loopback for the tests and the benchmark.

Usage: ftp_server.py HOME USER PASSWORD [--throttle BYTES_PER_SECOND] [--no-mlsd]
                     [--full] [--drop-on-stor] [--gone-after-stor] [--perm PERMS]
                     [--claim-lost] [--refuse COMMAND REPLY]...
Listens on 127.0.0.1 on a free port and prints "PORT <n>" on its first line.
--full answers every upload (STOR) as a server whose disk is full does (552);
--drop-on-stor cuts the connection, unanswered, when an upload begins;
--gone-after-stor ends the server, unanswered, at the first command that
follows a finished upload on that connection (a server or a link that goes
away between an upload and the rename that follows it);
--perm gives the user pyftpdlib's permissions PERMS (default "elradfmwMT";
"eradfmw" may do everything but list: SIZE is refused too);
--claim-lost answers the first folder made with a name ending in
".kvreserva" "550 File exists." without making it, as when another upload
held that claim and let it go before it could be looked at;
--refuse answers every COMMAND (e.g. "MKD", "RNTO") with the whole reply
line REPLY (e.g. "550 No space left on device.") and does nothing else.
"""
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    home, user, password = sys.argv[1:4]
    extra = sys.argv[4:]
    logging.basicConfig(level=logging.CRITICAL)
    authorizer = DummyAuthorizer()
    perm = extra[extra.index("--perm") + 1] if "--perm" in extra else "elradfmwMT"
    authorizer.add_user(user, password, home, perm=perm)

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
    if "--gone-after-stor" in extra:
        def received(self, file):
            self.gone_next = True

        def next_command(self, line, cmd, arg):
            if getattr(self, "gone_next", False):
                os._exit(0)
            FTPHandler.pre_process_command(self, line, cmd, arg)
        Handler.on_file_received = received
        Handler.pre_process_command = next_command
    if "--claim-lost" in extra:
        lost = []

        def mkd_lost(self, path):
            if path.endswith(".kvreserva") and not lost:
                lost.append(path)
                self.respond("550 File exists.")
                return
            return FTPHandler.ftp_MKD(self, path)
        Handler.ftp_MKD = mkd_lost
    for i, arg in enumerate(extra):
        if arg == "--refuse":
            reply = extra[i + 2]

            def refuse(self, *args, reply=reply, **kwargs):
                self.respond(reply)
            setattr(Handler, "ftp_" + extra[i + 1].upper(), refuse)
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
