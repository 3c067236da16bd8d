-- The logins the programs' default settings name, each with only the rights its program needs
-- on `velskar`. Both defaults carry an empty password and reach the server over the loopback
-- address; loading this file again restores exactly these rights.

-- The network client and the control console: they read everything, and the client hands set
-- points over by inserting into control_vector and deleting its day-old rows.
CREATE USER IF NOT EXISTS 'fnvr_llxcqk'@'127.0.0.1' IDENTIFIED BY '';
REVOKE ALL PRIVILEGES, GRANT OPTION FROM 'fnvr_llxcqk'@'127.0.0.1';
GRANT SELECT ON velskar.* TO 'fnvr_llxcqk'@'127.0.0.1';
GRANT INSERT, DELETE ON velskar.control_vector TO 'fnvr_llxcqk'@'127.0.0.1';

-- The reception service: the only writer of the console's state, minutes and log.
CREATE USER IF NOT EXISTS 'root'@'127.0.0.1' IDENTIFIED BY '';
REVOKE ALL PRIVILEGES, GRANT OPTION FROM 'root'@'127.0.0.1';
GRANT SELECT ON velskar.* TO 'root'@'127.0.0.1';
GRANT UPDATE ON velskar.puf_state TO 'root'@'127.0.0.1';
GRANT INSERT, UPDATE ON velskar.puf_data TO 'root'@'127.0.0.1';
GRANT INSERT ON velskar.puf_log TO 'root'@'127.0.0.1';
FLUSH PRIVILEGES;
