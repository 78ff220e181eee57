# Sourced by the scripts that handle a database password: secrets go to files
# only their owner reads, never onto a command line (where ps and /proc show
# them to every user).

# secret_file FILE: writes standard input to FILE, mode 0600. A new file takes
# the place of the old one, so an earlier, wider mode never applies.
secret_file() {
    local file=$1 tmp
    tmp=$(umask 077 && mktemp "$file.XXXXXX")
    if ! cat >"$tmp" || ! chmod 600 "$tmp" || ! mv -f "$tmp" "$file"; then
        rm -f "$tmp"
        return 1
    fi
}

# client_cnf FILE: a MariaDB client option file with root and the password in
# RAVELO_DB_PASSWORD. Use it as the first option: mariadb --defaults-file=FILE ...
client_cnf() {
    local password=${RAVELO_DB_PASSWORD:?RAVELO_DB_PASSWORD must hold the root password}
    password=${password//\\/\\\\}
    printf '[client]\nuser=root\npassword="%s"\n' "${password//\"/\\\"}" | secret_file "$1"
}

# ravelo_config DIR PORT KEY [EOL]: the program's configuration beside its
# executable: sys.txt naming the server on loopback (lines ending in EOL, "\n"
# unless given) and ravelo.ini with the port, the password in RAVELO_DB_PASSWORD
# and the login key.
ravelo_config() {
    local dir=$1 port=$2 key=$3 eol=${4:-\\n}
    printf "127.0.0.1$eol" >"$dir/sys.txt"
    secret_file "$dir/ravelo.ini" <<INI
[database]
port=$port
password=${RAVELO_DB_PASSWORD:?RAVELO_DB_PASSWORD must hold the password}

[login]
key=$key
INI
}
