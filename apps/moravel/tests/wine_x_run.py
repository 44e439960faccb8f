"""Runs a Windows program under Wine in an X session of its own (Xvfb and openbox), for tests
that need real windows; its exit status is the program's. Every process is ended by its pid,
and the prefix's server with wineserver -k.

    wine_x_run.py PREFIX PROGRAM [ARGUMENT...]
"""

import os
import subprocess
import sys

from xsession import XSession


def main():
    prefix, program = os.path.abspath(sys.argv[1]), sys.argv[2]
    tools = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools")
    if subprocess.run([os.path.join(tools, "wine-prefix.sh"), prefix]).returncode != 0:
        sys.exit("cannot make the Wine prefix " + prefix)
    status = 1
    try:
        with XSession(1280, 800) as session:
            env = session.environment()
            env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
            process = subprocess.Popen(["wine", program, *sys.argv[3:]], env=env,
                                       start_new_session=True)
            session.processes.append(process)
            try:
                status = process.wait(240)
            except subprocess.TimeoutExpired:
                print("wine_x_run: the program did not end", file=sys.stderr)
    finally:
        subprocess.run(["wineserver", "-k"], env={**os.environ, "WINEPREFIX": prefix},
                       check=False)
    sys.exit(status)


if __name__ == "__main__":
    main()
