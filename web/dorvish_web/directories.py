"""The visitor directories of dorvish-web: one fresh private working directory per
conversation, made from the installed templates and removed when it ends."""
import errno
import fcntl
import os
import secrets
import shutil
import stat
import sys
import time

from .rules import ME


def fail(message: str, status: int = 1) -> None:
    print(f'{ME}: {message}', file=sys.stderr)
    sys.exit(status)


class Directories:
    """The visitor directories: TMPDIR/dorvish-web.UID, private to this user, holds one directory
    per running server (run.*, locked for as long as that server lives), which holds one
    directory per conversation. A run directory whose lock nobody holds is left over from a
    server that was killed, and is removed by the next server that starts. Files are made
    only inside directories that no one else can write, with exclusive flags."""

    def __init__(self):
        self.tmp = os.environ.get('TMPDIR') or '/tmp'
        self.euid = os.geteuid()
        self.parent_name = f'dorvish-web.{self.euid}'
        self.parent = os.path.join(self.tmp, self.parent_name)
        for attempt in range(5):
            try:
                self._make()
                return
            except FileNotFoundError:
                # Another server removed the empty parent directory as we made ours in it.
                if attempt == 4:
                    raise

    def _make(self):
        tmp = self.tmp
        try:
            st = os.stat(tmp)
        except OSError as error:
            fail(f'cannot use TMPDIR {tmp}: {error.strerror.lower()}', 1)
        if not stat.S_ISDIR(st.st_mode):
            fail(f'cannot use TMPDIR {tmp}: it is not a directory', 1)
        if st.st_mode & 0o022 and not st.st_mode & stat.S_ISVTX:
            fail(f'cannot use TMPDIR {tmp}: others can write in it and it is not sticky '
                 f'(chmod +t {tmp}, or set TMPDIR to a private directory)', 1)
        if st.st_uid not in (0, self.euid):
            fail(f'cannot use TMPDIR {tmp}: it belongs to another user (uid {st.st_uid})', 1)
        tmp_fd = os.open(tmp, os.O_RDONLY | os.O_DIRECTORY)
        try:
            try:
                os.mkdir(self.parent_name, 0o700, dir_fd=tmp_fd)
            except FileExistsError:
                pass
            try:
                self.parent_fd = os.open(self.parent_name, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW, dir_fd=tmp_fd)
            except OSError as error:
                if error.errno in (errno.ELOOP, errno.ENOTDIR):
                    fail(f'cannot use {self.parent}: it is not a directory but a link or a file', 1)
                raise
        finally:
            os.close(tmp_fd)
        pst = os.fstat(self.parent_fd)
        if pst.st_uid != self.euid:
            fail(f'cannot use {self.parent}: it belongs to another user (uid {pst.st_uid})', 1)
        if pst.st_mode & 0o022:
            fail(f'cannot use {self.parent}: others can write in it', 1)
        if pst.st_mode & 0o077:
            os.fchmod(self.parent_fd, 0o700)
        self.sweep()
        token = secrets.token_hex(6)
        os.mkdir(f'new.{token}', 0o700, dir_fd=self.parent_fd)
        self.run_fd = os.open(f'new.{token}', os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW, dir_fd=self.parent_fd)
        self.lock_fd = os.open('lock', os.O_RDWR | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW, 0o600, dir_fd=self.run_fd)
        fcntl.flock(self.lock_fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        os.rename(f'new.{token}', f'run.{token}', src_dir_fd=self.parent_fd, dst_dir_fd=self.parent_fd)
        self.run_name = f'run.{token}'
        self.run = os.path.join(self.parent, self.run_name)

    def sweep(self):
        """Removes the run directories of servers no longer running."""
        for name in os.listdir(self.parent_fd):
            if not name.startswith(('run.', 'new.')):
                continue
            try:
                lock = os.open(f'{name}/lock', os.O_RDONLY | os.O_NOFOLLOW, dir_fd=self.parent_fd)
            except FileNotFoundError:
                # A server still making its directory, or one killed before it could lock it.
                try:
                    age = os.stat(name, dir_fd=self.parent_fd, follow_symlinks=False)
                except FileNotFoundError:
                    continue
                if name.startswith('new.') and age.st_mtime > time.time() - 60:
                    continue
                shutil.rmtree(name, dir_fd=self.parent_fd, ignore_errors=True)
                continue
            try:
                fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except BlockingIOError:
                continue  # a running server's
            finally:
                os.close(lock)
            shutil.rmtree(name, dir_fd=self.parent_fd, ignore_errors=True)

    def visitor(self, templates):
        """A fresh directory holding copies of the templates; returns its name and path."""
        name = f'visitor.{secrets.token_hex(6)}'
        os.mkdir(name, 0o700, dir_fd=self.run_fd)
        fd = os.open(name, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW, dir_fd=self.run_fd)
        try:
            for file in ('Dorvish.Nam', 'Dorvish.dat'):
                with open(os.path.join(templates, file), 'rb') as source:
                    data = source.read()
                out = os.open(file, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW, 0o600, dir_fd=fd)
                try:
                    view = memoryview(data)
                    while view:
                        view = view[os.write(out, view):]
                finally:
                    os.close(out)
        except OSError:
            os.close(fd)
            self.remove(name)
            raise
        os.close(fd)
        return name, os.path.join(self.run, name)

    def remove(self, name):
        shutil.rmtree(name, dir_fd=self.run_fd, ignore_errors=True)

    def usable(self):
        try:
            return os.fstat(self.run_fd).st_nlink > 0
        except OSError:
            return False

    def close(self):
        shutil.rmtree(self.run_name, dir_fd=self.parent_fd, ignore_errors=True)
        os.close(self.lock_fd)
        os.close(self.run_fd)
        os.close(self.parent_fd)
        try:
            tmp_fd = os.open(self.tmp, os.O_RDONLY | os.O_DIRECTORY)
        except OSError:
            return
        try:
            os.rmdir(self.parent_name, dir_fd=tmp_fd)
        except OSError:
            pass  # another server's directories are in it
        finally:
            os.close(tmp_fd)
