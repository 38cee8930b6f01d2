// The same append with Qt Core loaded: what a Qt program costs before it does
// any work of its own.

#include <QFile>
#include <QString>

#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return 1;
    const QByteArray line = QString::fromLocal8Bit(argv[2]).toUtf8() + '\n';
    const bool ok = file.write(line) == line.size() && file.flush() && ::fsync(file.handle()) == 0;
    return ok ? 0 : 1;
}
