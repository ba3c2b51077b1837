#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets of local inputs and of the session answers: the
configuration file, the history file, the statement splitting, the endpoint reader, the
option parser (arguments separated by NUL bytes), and the login and logout answers. Run from
any directory; it rewrites the seeds."""

import os
import sys

sys.dont_write_bytecode = True
from make_client_response_seeds import delimited, vint

HERE = os.path.dirname(os.path.abspath(__file__))

CONFIG = """user = "admin"
password = "secret"
endpoint = "127.0.0.1:9000"
batch_size = 100
connect_timeout = 40
graph_id = 7
graph_name = "people"
magic_key = "k"
show_oid = true
no_auth = false
"""

SEEDS = {
    "config_file_fuzzer": {
        "full": CONFIG.encode(),
        "byte_order_mark": b"\xef\xbb\xbf" + CONFIG.encode(),
        "minimum": b'user = ""\npassword = ""\nendpoint = "e"\nbatch_size = -1\n',
        "wrong_type": b'user = 1\npassword = "p"\nendpoint = "e"\nbatch_size = 1\n',
        "out_of_range": CONFIG.replace("graph_id = 7", "graph_id = 4294967296").encode(),
        "tables": b'[server]\nuser = "x"\n[[list]]\na = [1, [2, "3"], {b = 4}]\n',
        "broken": b'user = "unterminated\n',
    },
    "history_file_fuzzer": {
        "v2": b"#V2\nMATCH (n) RETURN n\nfirst line\\nsecond line\nback\\\\slash\n",
        "plain": b"MATCH (n) RETURN n\nSHOW GRAPHS\n",
        "repeats": b"#V2\na\na\n\nb\n",
        "not_utf8": b"#V2\nkept\n\xff\xfe\nlost\n",
        "dangling_escape": b"#V2\nend\\\n\\x\n",
        "many": b"#V2\n" + b"".join(b"entry %d\n" % i for i in range(120)),
    },
    "statement_split_fuzzer": {
        "two": b"MATCH (n) RETURN n; SHOW GRAPHS;",
        "quoted": b"RETURN 'a;b'; -- c;\nRETURN 1",
        "white_space": b" \t\n;\xc2\xa0;\xe3\x80\x80x\xe2\x80\xa8;",
        "empty": b"",
    },
    "endpoint_fuzzer": {
        "ipv4": b"127.0.0.1:9000",
        "ipv6": b"[::1]:65535",
        "user_info": b"user@host:80/path?query#fragment",
        "no_port": b"host",
        "empty_port": b"host:",
        "big_port": b"host:65536",
        "scheme_again": b"http://host:1",
        "space": b"host name:1",
    },
    "startup_args_fuzzer": {
        "long": b"--user\0admin\0--password=secret\0--endpoint\x00127.0.0.1:9000\0--batch-size=-5",
        "short": b"-u\0admin\0-p\0secret\0-e\0h:1\0-q\0RETURN 1",
        "numbers": b"--connect-timeout\x004294967295\0--graph-id\x004294967296",
        "twice": b"-v\0--version",
        "help": b"-h",
        "dash_value": b"--password\0-x",
        "file": b"-f\0/tmp/x\0--no-auth\0--config-path=c.toml\0--graph-name\0g",
        "unknown": b"--nope\0-z\0plain",
    },
    "session_answer_fuzzer": {
        "login": vint(1, 1) + vint(2, 42) + vint(3, 7) + delimited(4, b"people")
        + delimited(5, vint(1, 1) + delimited(2, b"node") + delimited(3, b"10.0.0.1")
                    + delimited(6, b"leader") + vint(7, 2)),
        "login_refused": vint(1, 0) + vint(2, 0),
        "logout": vint(1, 0) + delimited(2, b"bye"),
        "logout_failed": vint(1, 2**64 - 3) + delimited(2, b"no such session"),
        "bad_utf8": delimited(2, b"\xff") + delimited(4, b"\xff"),
        "truncated": delimited(5, vint(1, 1))[:-1],
    },
}


def main():
    for target, seeds in SEEDS.items():
        folder = os.path.join(HERE, target)
        os.makedirs(folder, exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(folder, name), "wb") as seed:
                seed.write(data)


if __name__ == "__main__":
    main()
